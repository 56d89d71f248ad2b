#include "frameimage.h"

#include <QtEndian>

namespace morvane::preview {

bool readBottomUpRgb32(const uchar* data, int width, int height, int pitch, QImage* picture)
{
    if (!data || width <= 0 || height <= 0 || pitch < width * 4)
        return false;
    if (picture->size() != QSize(width, height) || picture->format() != QImage::Format_RGB32) {
        *picture = QImage(width, height, QImage::Format_RGB32);
        if (picture->isNull())
            return false;
    }
    uchar* const bits = picture->bits(); // detaches a shared picture
    const qsizetype stride = picture->bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const uchar* source = data + static_cast<qsizetype>(height - 1 - y) * pitch;
        auto* target = reinterpret_cast<quint32*>(bits + y * stride);
        // Read as a little-endian word, the bytes B, G, R, A are 0xAARRGGBB, Format_RGB32's
        // layout but for A, which must read 0xff for Qt to treat the picture as opaque.
        for (int x = 0; x < width; ++x)
            target[x] = qFromLittleEndian<quint32>(source + x * 4) | 0xff000000u;
    }
    return true;
}

} // namespace morvane::preview
