#include "ui/widgets/wrapbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace morvane {

// Paints the button face through the style, then its caption centred and wrapped at any character
// within a 2-pixel inset.
void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Cleared so the style does not draw a second, unwrapped caption under the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = rect().adjusted(2, 2, -2, -2);
    painter.drawItemText(area, Qt::AlignCenter | Qt::TextWrapAnywhere, palette(), isEnabled(),
                         text(), QPalette::ButtonText);
}

} // namespace morvane
