#pragma once

// The body of undotPlane for one inner row, written once over a vector type V (the byte vectors
// of one instruction set) and compiled once for each: undotplane.cpp with the platform's baseline
// (SSE2 on x86-64, NEON on arm64, or bytes one at a time) and undotplane_avx2.cpp with AVX2,
// which undotPlane picks when the processor has it. Included only by those files. Everything here
// has internal linkage, so that no function compiled for AVX2 can stand in for its baseline twin
// at link time.
//
// V provides: Vector, lanes (bytes in a vector), load, store (unaligned), least, most (per byte,
// unsigned), select(mask, a, b) (a where the mask's byte is all ones, b where zero) and
// evenBytes() (ones in the bytes at even offsets).

#include "plugins/undot/undotplane.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace morvane::plugins::undot {
namespace {

using std::uint8_t;

// The neighbours' step for the sample at byte `x`.
inline int stepAt(Layout layout, int x)
{
    return (x & 1) ? layout.oddStep : layout.evenStep;
}

// One sample, `p` pointing at it in the source; its eight neighbours all exist.
inline uint8_t undotSample(const uint8_t* p, std::ptrdiff_t pitch, int step)
{
    const uint8_t* up = p - pitch;
    const uint8_t* down = p + pitch;
    const uint8_t n[8] = {up[-step], up[0],       up[step], p[-step],
                          p[step],   down[-step], down[0],  down[step]};
    uint8_t least = n[0];
    uint8_t most = n[0];
    for (int i = 1; i < 8; ++i) {
        least = std::min(least, n[i]);
        most = std::max(most, n[i]);
    }
    return std::clamp(p[0], least, most);
}

// The bytes [from, to) of an inner row, one at a time: a byte without both side neighbours of
// its component is copied.
inline void scalarSpan(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int rowBytes,
                       int from, int to, Layout layout)
{
    for (int x = from; x < to; ++x) {
        const int step = stepAt(layout, x);
        dst[x] = x >= step && x + step < rowBytes ? undotSample(src + x, pitch, step) : src[x];
    }
}

template <class V> struct RowKernel
{
    using Vector = typename V::Vector;

    // The neighbours `step` bytes to the left and right of the samples at `p`, in three rows.
    struct Sides
    {
        Vector upLeft, upRight, left, right, downLeft, downRight;
    };

    static Sides sides(const uint8_t* p, std::ptrdiff_t pitch, int step)
    {
        return {V::load(p - pitch - step), V::load(p - pitch + step), V::load(p - step),
                V::load(p + step),         V::load(p + pitch - step), V::load(p + pitch + step)};
    }

    static Vector clampToNeighbours(const uint8_t* p, std::ptrdiff_t pitch, const Sides& s)
    {
        const Vector up = V::load(p - pitch);
        const Vector down = V::load(p + pitch);
        const Vector lo =
            V::least(V::least(V::least(s.upLeft, s.upRight), V::least(s.left, s.right)),
                     V::least(V::least(s.downLeft, s.downRight), V::least(up, down)));
        const Vector hi = V::most(V::most(V::most(s.upLeft, s.upRight), V::most(s.left, s.right)),
                                  V::most(V::most(s.downLeft, s.downRight), V::most(up, down)));
        return V::most(V::least(V::load(p), hi), lo);
    }

    // The samples of one vector at byte `x` (an even offset, where the layout's steps differ).
    static void vector(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int x, Layout layout)
    {
        const uint8_t* p = src + x;
        if (layout.evenStep == layout.oddStep) {
            V::store(dst + x, clampToNeighbours(p, pitch, sides(p, pitch, layout.evenStep)));
            return;
        }
        const Sides even = sides(p, pitch, layout.evenStep);
        const Sides odd = sides(p, pitch, layout.oddStep);
        const Vector mask = V::evenBytes();
        const Sides mixed{V::select(mask, even.upLeft, odd.upLeft),
                          V::select(mask, even.upRight, odd.upRight),
                          V::select(mask, even.left, odd.left),
                          V::select(mask, even.right, odd.right),
                          V::select(mask, even.downLeft, odd.downLeft),
                          V::select(mask, even.downRight, odd.downRight)};
        V::store(dst + x, clampToNeighbours(p, pitch, mixed));
    }

    static void innerRow(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int rowBytes,
                         Layout layout)
    {
        // Vectors cover [from, to): every byte there has both side neighbours, and no load
        // leaves the row. `from` is even, and so is every vector's start, where the steps differ.
        constexpr int lanes = V::lanes;
        const int reach = std::max(layout.evenStep, layout.oddStep);
        const int from = reach + (reach & 1);
        const int to = rowBytes - reach;
        if (to - from < lanes) {
            scalarSpan(src, pitch, dst, rowBytes, 0, rowBytes, layout);
            return;
        }
        scalarSpan(src, pitch, dst, rowBytes, 0, from, layout);
        int x = from;
        for (; x + lanes <= to; x += lanes)
            vector(src, pitch, dst, x, layout);
        if (x < to) {
            // The last vector overlaps the one before (the same bytes come out again); kept at
            // an even start where the steps differ, which leaves a byte to the loop below at most.
            const int last = layout.evenStep == layout.oddStep ? to - lanes : (to - lanes) & ~1;
            vector(src, pitch, dst, last, layout);
            x = last + lanes;
        }
        scalarSpan(src, pitch, dst, rowBytes, x, rowBytes, layout);
    }

    static void innerRows(const uint8_t* src, std::ptrdiff_t srcPitch, uint8_t* dst,
                          std::ptrdiff_t dstPitch, int rowBytes, int height, Layout layout)
    {
        for (int y = 1; y + 1 < height; ++y)
            innerRow(src + y * srcPitch, srcPitch, dst + y * dstPitch, rowBytes, layout);
    }
};

} // namespace
} // namespace morvane::plugins::undot
