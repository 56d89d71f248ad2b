/*
 * Decodes ICO bytes with Qt's "ico" reader and returns the image closest in size to a size-by-size
 * square, or a null pixmap for empty or undecodable data.
 */
#include "ui/iconimage.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdlib>

namespace morvane {

QPixmap iconPixmap(const QByteArray& icoBytes, int size)
{
    if (icoBytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(icoBytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    int bestDistance = 0;
    // Several images of the same size differ in colours: the later ones are deeper.
    for (int i = 0; i < reader.imageCount() || i == 0; ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const QImage image = reader.read();
        if (image.isNull())
            continue;
        const int distance = std::abs(image.width() - size) + std::abs(image.height() - size);
        // The "<=" lets a later, equally close image win: with two 32x32 images and size 32, both
        // distances are 0 and the second is kept.
        if (best.isNull() || distance <= bestDistance) {
            best = image;
            bestDistance = distance;
        }
    }
    return best.isNull() ? QPixmap() : QPixmap::fromImage(best);
}

} // namespace morvane
