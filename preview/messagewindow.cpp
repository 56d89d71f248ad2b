/*
 * Paints the message in light text on a dark window, each " / " turned into a line break, wrapped
 * even inside long words, within a margin on every side.
 */
#include "preview/messagewindow.h"

#include <QPainter>

namespace morvane::preview {

namespace {

constexpr int margin = 16;

} // namespace

MessageWindow::MessageWindow(const QString& title, const QString& text) : m_text(text)
{
    setTitle(title);
    resize(640, 200);
}

void MessageWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(), size()), QColor(0x20, 0x20, 0x20));
    painter.setPen(QColor(0xf0, 0xf0, 0xf0));
    QString lines = m_text;
    // Replaced in a copy, so text() still returns the message as it was given.
    lines.replace(QStringLiteral(" / "), QStringLiteral("\n"));
    painter.drawText(QRect(QPoint(), size()).adjusted(margin, margin, -margin, -margin),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, lines);
}

} // namespace morvane::preview
