#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <optional>

namespace morvane::preview {

// An AviSynth RGB32 frame's pixels, as AviSynth hands them: bottom-up in memory (the first row
// there is the picture's bottom row), rows `pitch` bytes apart, often more than width*4 for
// alignment, each pixel the bytes B, G, R, A.
struct BottomUpFrame
{
    const uchar* data = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;

    bool isValid() const { return data && width > 0 && height > 0 && pitch >= width * 4; }
    // The bytes of picture row y, counted from the top.
    const uchar* row(int y) const { return data + static_cast<qsizetype>(height - 1 - y) * pitch; }
};

// Who reads a copied picture next, which decides how the copy writes it.
enum class PictureReader {
    // This process, soon (to scale it, to read a pixel): the writes go through the cache.
    ThisProcess,
    // Only the windowing system, from a window's backing store: the writes go around the cache,
    // so the memory is not first fetched only to be overwritten.
    WindowingSystem,
};

// The vector instructions a copy goes by. The copies below take the widest this processor has.
enum class PixelVectors {
    None, // one pixel at a time, or what the compiler makes of plain loops
    Sse2,
    Avx2,
    Avx512,
};

// Those this build and this processor have, narrowest first; None is always there.
QList<PixelVectors> availablePixelVectors();

// Picture row y as Format_RGB32 pixels, 0xffRRGGBB: the A byte is not shown, so the picture is
// opaque whatever it holds. `target` holds frame.width pixels.
void copyRowAsRgb32(const BottomUpFrame& frame, int y, quint32* target);

// The whole picture upright into `bits`: picture row y at bits + y * bytesPerLine, as
// copyRowAsRgb32 gives it. `bits` holds frame.height such rows of frame.width pixels.
void copyUprightRgb32(const BottomUpFrame& frame, uchar* bits, qsizetype bytesPerLine,
                      PictureReader reader);
// As above, with the given vectors, which must be among the available ones.
void copyUprightRgb32(const BottomUpFrame& frame, uchar* bits, qsizetype bytesPerLine,
                      PictureReader reader, PixelVectors vectors);

// The clip's pixel, along one axis, under the centre of screen pixel `from` of a picture
// `size` screen pixels long showing `clipSize` of the clip's: nearest, never smoothed.
int nearestClipPixel(int from, int size, int clipSize);

// The picture scaled to fill `target` (each screen pixel the clip's pixel under its centre,
// nearestClipPixel), the part within `clip` written into `bits`, rows `bytesPerLine` apart, in
// the coordinates of both rectangles. As copyRowAsRgb32 gives the pixels: opaque.
void copyScaledRgb32(const BottomUpFrame& frame, const QRect& target, const QRect& clip,
                     uchar* bits, qsizetype bytesPerLine);

// The whole picture, top-down. `picture` keeps its memory when it already has the size and
// shares it with no other image. False, and `picture` untouched, for an invalid frame.
bool readBottomUpRgb32(const BottomUpFrame& frame, QImage* picture);

} // namespace morvane::preview
