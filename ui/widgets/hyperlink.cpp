/*
 * A button painted as underlined text. A click marks it visited, repaints it and hands its address
 * to the replaceable open function.
 */
#include "ui/widgets/hyperlink.h"

#include "ui/widgets/colours.h"

#include <QDesktopServices>
#include <QPainter>

namespace morvane {
namespace {

const QColor visitedColour{128, 0, 0};
const QColor hoverColour{255, 0, 0};

} // namespace

Hyperlink::Hyperlink(const QString& caption, const QUrl& address, QWidget* parent)
    : QAbstractButton(parent), open([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      m_address(address)
{
    setText(caption);
    setToolTip(address.toString());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaint on entering and leaving
    connect(this, &QAbstractButton::clicked, this, &Hyperlink::follow);
}

void Hyperlink::follow()
{
    // Marked and repainted before opening, so the visited colour shows even when open is empty.
    m_visited = true;
    update();
    // An emptied open function makes the click only mark the link visited.
    if (open)
        open(m_address);
}

void Hyperlink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QFont f = font();
    f.setUnderline(true);
    painter.setFont(f);
    // Hover red wins over visited dark red, which wins over the usual violet.
    painter.setPen(underMouse() ? hoverColour : m_visited ? visitedColour : colours::violet);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace morvane
