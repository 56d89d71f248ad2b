#pragma once

// UnDot's arithmetic, on one plane of bytes, apart from AviSynth so that it can be tested on its
// own: each sample is clamped between the smallest and the largest of its eight neighbours, the
// same component of the pixels around it. A sample that lacks a neighbour on any side (the outer
// rows, and the outer columns of its component) is copied as it is.

#include <cstddef>
#include <cstdint>

namespace morvane::plugins::undot {

// Where a sample's left and right neighbours lie: `evenStep` bytes away for a sample at an even
// byte offset in its row, `oddStep` bytes for one at an odd offset. The neighbours above and
// below are a pitch away.
struct Layout
{
    int evenStep;
    int oddStep;
};

inline constexpr Layout planarLayout{1, 1}; // a plane of a planar format: one byte a sample
inline constexpr Layout rgb24Layout{3, 3};  // B, G, R
inline constexpr Layout rgb32Layout{4, 4};  // B, G, R, A: alpha is a component like the others
// Y0 U Y1 V: a luma sample's neighbours are the luma 2 bytes away, a chroma sample's the same
// chroma of the next pixel pair, 4 bytes away.
inline constexpr Layout yuy2Layout{2, 4};

// Writes the filtered plane: `height` rows of `rowBytes` bytes, from `src` to `dst` (which must
// not overlap). Pitches are the bytes from one row's start to the next's.
void undotPlane(const std::uint8_t* src, std::ptrdiff_t srcPitch, std::uint8_t* dst,
                std::ptrdiff_t dstPitch, int rowBytes, int height, Layout layout);

} // namespace morvane::plugins::undot
