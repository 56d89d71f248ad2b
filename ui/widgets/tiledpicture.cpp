/*
 * Paints the label's frame, then repeats its pixmap across the contents rect instead of QLabel's
 * own drawing; with no pixmap only the frame shows.
 */
#include "ui/widgets/tiledpicture.h"

#include <QPainter>

namespace morvane {

TiledPicture::TiledPicture(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
}

void TiledPicture::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QPixmap picture = pixmap();
    if (!picture.isNull())
        painter.drawTiledPixmap(contentsRect(), picture);
}

} // namespace morvane
