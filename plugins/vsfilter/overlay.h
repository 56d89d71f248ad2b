#pragma once

#include <cstdint>

namespace morvane::vsfilter {

// One colour laid over the picture through a mask of coverage, as libass gives its glyphs,
// outlines and shadows, and as a DVD subtitle's picture splits into its colours.
struct AlphaMask
{
    int x = 0; // where the mask's top left corner lands in the picture
    int y = 0;
    int width = 0;
    int height = 0;
    int stride = 0;
    const std::uint8_t* alpha = nullptr; // 0 leaves the picture, 255 covers it
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t opacity = 255; // scales the whole mask
};

} // namespace morvane::vsfilter
