/*
 * A hand-painted popup menu: popUp sizes the window from the widest item text and the item count,
 * then shows and activates it with the first item highlighted. Painting, hit testing and mouse
 * moves all use itemRect, so the rows drawn and the rows clicked always match. The highlight in
 * m_current follows the mouse or the arrow keys. A release on an item, or Enter or Space, goes
 * through choose, which closes the menu and emits chosen. A release outside, Esc or the focus
 * leaving closes it without a choice.
 */
#include "preview/contextmenu.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace morvane::preview {

namespace {

constexpr int itemHeight = 26;
constexpr int checkWidth = 24; // the check mark's column, before every item's text
constexpr int textMargin = 14;

} // namespace

ContextMenu::ContextMenu()
{
    setFlags(Qt::Popup | Qt::FramelessWindowHint);
}

void ContextMenu::popUp(const QList<Item>& items, QPoint globalPos)
{
    m_items = items;
    m_current = 0;
    const QFontMetrics metrics(QGuiApplication::font());
    int width = 0;
    for (const Item& item : m_items)
        width = std::max(width, metrics.horizontalAdvance(item.text));
    // Three items with a widest text of 80 px give 24 + 80 + 28 = 132 by 3 * 26 + 4 = 82; the
    // extra 4 is the 2-pixel inset itemRect keeps on each side.
    resize(checkWidth + width + 2 * textMargin, static_cast<int>(m_items.size()) * itemHeight + 4);
    setPosition(globalPos);
    show();
    raise();
    requestActivate();
    update();
}

QRect ContextMenu::itemRect(int index) const
{
    // Rows start 2 px in, inside the painted border, so index 1 spans y 28 to 53.
    return QRect(2, 2 + index * itemHeight, width() - 4, itemHeight);
}

int ContextMenu::itemAt(QPoint at) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (itemRect(i).contains(at))
            return i;
    }
    return -1;
}

void ContextMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(), size()), QColor(0xf4, 0xf4, 0xf4));
    painter.setPen(QColor(0x90, 0x90, 0x90));
    painter.drawRect(QRect(QPoint(), size()).adjusted(0, 0, -1, -1));
    for (int i = 0; i < m_items.size(); ++i) {
        const QRect area = itemRect(i);
        if (i == m_current)
            painter.fillRect(area, QColor(0x3a, 0x8e, 0xe6));
        painter.setPen(i == m_current ? Qt::white : Qt::black);
        if (m_items[i].checkable && m_items[i].checked)
            painter.drawText(QRect(area.left(), area.top(), checkWidth, area.height()),
                             Qt::AlignCenter, QStringLiteral("✓"));
        painter.drawText(area.adjusted(checkWidth + textMargin, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, m_items[i].text);
    }
}

void ContextMenu::mouseMoveEvent(QMouseEvent* event)
{
    const int index = itemAt(event->position().toPoint());
    // A pointer on the border inset gives -1 and leaves the last highlight in place.
    if (index >= 0 && index != m_current) {
        m_current = index;
        update();
    }
}

void ContextMenu::mouseReleaseEvent(QMouseEvent* event)
{
    // Checked against the whole window first, so a release on the inset only does nothing, while
    // one outside closes.
    if (!QRect(QPoint(), size()).contains(event->position().toPoint())) {
        close();
        return;
    }
    const int index = itemAt(event->position().toPoint());
    if (index >= 0)
        choose(index);
}

void ContextMenu::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // Adding the size before subtracting keeps the value non-negative, so Up from 0 wraps to
        // the last item; the max with 1 avoids a modulo by zero when the menu is empty.
        m_current = (m_current + m_items.size() - 1) % std::max<qsizetype>(m_items.size(), 1);
        update();
        return;
    case Qt::Key_Down:
        m_current = (m_current + 1) % std::max<qsizetype>(m_items.size(), 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // On an empty menu choose's range check turns this into nothing.
        choose(m_current);
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QRasterWindow::keyPressEvent(event);
    }
}

void ContextMenu::focusOutEvent(QFocusEvent*)
{
    close();
}

void ContextMenu::choose(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // The menu is already closed when receivers of chosen run.
    close();
    emit chosen(index);
}

} // namespace morvane::preview
