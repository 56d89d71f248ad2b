#pragma once

#include <QPoint>
#include <QString>
#include <optional>

namespace morvane::preview {

// A frame in the clip's own format, before the conversion to RGB32 that the window paints: the
// pixel type AviSynth names and, for each of up to three planes, where it starts and how far
// apart its rows are. Packed formats use the first plane alone. Valid while the frame is held.
struct NativeFrame
{
    int pixelType = 0;
    int width = 0;
    int height = 0;
    const unsigned char* planes[3] = {nullptr, nullptr, nullptr};
    int pitches[3] = {0, 0, 0};

    bool isValid() const { return planes[0] && width > 0 && height > 0; }
};

// The planes a frame of `pixelType` is read from, in NativeFrame's order: Y, U, V for planar YUV,
// G, B, R for planar RGB, the default plane alone (then 0, 0) for packed formats.
struct PlaneIds
{
    int ids[3];
    int count;
};
PlaneIds nativePlanes(int pixelType);

// One point's value, in the clip's own terms: the names of its channels and their values,
// spelled as the window shows them.
struct PixelValue
{
    QString channels[3]; // "Y", "U", "V"; "R", "G", "B"; only the first for a luma-only clip
    QString values[3];
};

// The value at clip point `at`. For subsampled YUV it is the chroma sample that covers the point
// (4:2:0: x/2, y/2; 4:2:2 and YUY2: x/2). None outside the picture, or for a pixel type this
// reader does not know.
std::optional<PixelValue> readPixel(const NativeFrame& frame, QPoint at);

// "(X, Y)  Y 81  U 90  V 240" and the like, as the window writes it under the mouse.
QString pixelReadout(QPoint at, const PixelValue& value);

} // namespace morvane::preview
