#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// A w x h picture in which every pixel has its own colour, so that a shifted, scaled or mirrored
// copy cannot pass for it; its corners are plainly red, green, blue and yellow.
inline QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(40 + 4 * x, 40 + 4 * y, (x * 7 + y * 13) % 256));
    image.setPixelColor(0, 0, Qt::red);
    image.setPixelColor(w - 1, 0, Qt::green);
    image.setPixelColor(0, h - 1, Qt::blue);
    image.setPixelColor(w - 1, h - 1, Qt::yellow);
    return image;
}

inline QByteArray icoFile(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return bytes;
}

// Where the picture box differs from the picture shown at its own size and repeated from the
// top-left corner of the box's inside, or an empty text when it does not. Read from what the
// widget paints, not from what it holds.
inline QString tilingMismatch(QWidget* box, const QImage& picture)
{
    const QImage shown = box->grab().toImage();
    const QRect inside = box->contentsRect();
    if (inside.isEmpty())
        return QStringLiteral("the box has no inside");
    for (int y = 0; y < inside.height(); ++y)
        for (int x = 0; x < inside.width(); ++x) {
            const QColor want = picture.pixelColor(x % picture.width(), y % picture.height());
            const QColor got = shown.pixelColor(inside.x() + x, inside.y() + y);
            if (got != want)
                return QStringLiteral("at (%1,%2) of the inside: %3, the picture's %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.name(QColor::HexArgb), want.name(QColor::HexArgb));
        }
    return {};
}
