#pragma once

#include <cstdint>

namespace morvane::vsfilter {

// The pixel formats a script's colour-space conversion can give.
enum class PixelFormat { Yv12, Yuy2, Rgb24, Rgb32 };

// A frame's pixels, top row first. A bottom-up frame (AviSynth's packed RGB) is given by its top
// row and a negative pitch. For YV12 the planes are Y, U and V, chroma at half width and height,
// rounded down; the packed formats use the first plane only.
struct FrameBuffer
{
    PixelFormat format = PixelFormat::Rgb32;
    int width = 0;
    int height = 0;
    std::uint8_t* planes[3] = {};
    int pitches[3] = {};
};

} // namespace morvane::vsfilter
