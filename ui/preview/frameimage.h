#pragma once

#include <QImage>

namespace morvane::preview {

// Turns an AviSynth RGB32 frame into a picture. Such frames lie bottom-up in memory: the first
// row there is the picture's bottom row, and rows start `pitch` bytes apart, often more than
// width*4 for alignment. Each pixel is the bytes B, G, R, A; the A byte is not shown, so the
// picture is opaque whatever it holds.
// `picture` keeps its memory when it already has the size and shares it with no other image, as
// playing hands the same few buffers round rather than asking the system for megabytes a frame.
// False, and `picture` untouched, when the sizes make no sense.
bool readBottomUpRgb32(const uchar* data, int width, int height, int pitch, QImage* picture);

} // namespace morvane::preview
