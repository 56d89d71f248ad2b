#pragma once

#include <QImage>

namespace morvane::preview {

// A picture from an AviSynth RGB32 frame. Such frames lie bottom-up in memory: the first row
// there is the picture's bottom row, and rows start `pitch` bytes apart, often more than width*4
// for alignment. Each pixel is the bytes B, G, R, A; the A byte is not shown, so the picture is
// opaque whatever it holds. A null picture when the sizes make no sense.
QImage imageFromBottomUpRgb32(const uchar* data, int width, int height, int pitch);

} // namespace morvane::preview
