/*
 * A label painted through its palette's Window brush, which holds either the page colour or a
 * picture texture. hasBackdrop reads that brush back instead of keeping a flag.
 */
#include "ui/widgets/backdroplabel.h"

#include "ui/widgets/colours.h"

namespace morvane {

BackdropLabel::BackdropLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    // Starts with the plain colour, so hasBackdrop() is false until a picture is set.
    clearBackdrop();
}

void BackdropLabel::setBackdrop(const QPixmap& picture)
{
    // A texture brush repeats the picture over the whole label.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setBrush(QPalette::Window, QBrush(picture));
    setPalette(p);
}

void BackdropLabel::clearBackdrop()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setBrush(QPalette::Window, QBrush(colours::page));
    setPalette(p);
}

bool BackdropLabel::hasBackdrop() const
{
    // A colour brush has a null texture, so only setBackdrop makes this true, and only with a
    // non-null picture.
    return !palette().brush(QPalette::Window).texture().isNull();
}

void BackdropLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    // Emitted after the label's own handling.
    emit doubleClicked();
}

} // namespace morvane
