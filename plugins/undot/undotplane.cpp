#include "plugins/undot/undotplane.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

// Speed: every output byte needs its eight neighbours' minimum and maximum. With 16 bytes in a
// vector register, that is nine unaligned loads (the centre and eight neighbours, three rows of
// which stay in the first level cache), seven minimums, seven maximums and the clamp, for 16
// samples at once: SSE2, which every x86-64 processor has, or NEON on 64-bit ARM. The bytes at
// a row's ends, where the vector would read outside the row, are done one at a time. (A
// separable form, the minimum of each column of three first, needs as many operations once its
// stores and loads are counted, so the direct one is kept.)

namespace morvane::plugins::undot {
namespace {

using std::uint8_t;

// The neighbours' step for the sample at byte `x`.
int stepAt(Layout layout, int x)
{
    return (x & 1) ? layout.oddStep : layout.evenStep;
}

// One sample, `p` pointing at it in the source; its eight neighbours all exist.
uint8_t undotSample(const uint8_t* p, std::ptrdiff_t pitch, int step)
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
void scalarSpan(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int rowBytes, int from,
                int to, Layout layout)
{
    for (int x = from; x < to; ++x) {
        const int step = stepAt(layout, x);
        dst[x] = x >= step && x + step < rowBytes ? undotSample(src + x, pitch, step) : src[x];
    }
}

#if defined(__SSE2__) || defined(__ARM_NEON)

#if defined(__SSE2__)
using Vector = __m128i;
inline Vector load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint8_t* p, Vector v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline Vector least(Vector a, Vector b)
{
    return _mm_min_epu8(a, b);
}
inline Vector most(Vector a, Vector b)
{
    return _mm_max_epu8(a, b);
}
// The bytes of `a` where `mask` is all ones, of `b` where it is zero.
inline Vector select(Vector mask, Vector a, Vector b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
inline Vector evenBytes()
{
    return _mm_set1_epi16(0x00ff);
}
#else
using Vector = uint8x16_t;
inline Vector load(const uint8_t* p)
{
    return vld1q_u8(p);
}
inline void store(uint8_t* p, Vector v)
{
    vst1q_u8(p, v);
}
inline Vector least(Vector a, Vector b)
{
    return vminq_u8(a, b);
}
inline Vector most(Vector a, Vector b)
{
    return vmaxq_u8(a, b);
}
inline Vector select(Vector mask, Vector a, Vector b)
{
    return vbslq_u8(mask, a, b);
}
inline Vector evenBytes()
{
    return vreinterpretq_u8_u16(vdupq_n_u16(0x00ff));
}
#endif

constexpr int lanes = 16;

// The neighbours `step` bytes to the left and right of the 16 samples at `p`, in three rows.
struct Sides
{
    Vector upLeft, upRight, left, right, downLeft, downRight;
};

inline Sides sides(const uint8_t* p, std::ptrdiff_t pitch, int step)
{
    return {load(p - pitch - step), load(p - pitch + step), load(p - step),
            load(p + step),         load(p + pitch - step), load(p + pitch + step)};
}

inline Vector clampToNeighbours(const uint8_t* p, std::ptrdiff_t pitch, const Sides& s)
{
    const Vector up = load(p - pitch);
    const Vector down = load(p + pitch);
    const Vector lo = least(least(least(s.upLeft, s.upRight), least(s.left, s.right)),
                            least(least(s.downLeft, s.downRight), least(up, down)));
    const Vector hi = most(most(most(s.upLeft, s.upRight), most(s.left, s.right)),
                           most(most(s.downLeft, s.downRight), most(up, down)));
    return most(least(load(p), hi), lo);
}

// 16 samples at byte `x` (an even offset, for layouts whose steps differ).
inline void vector16(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int x, Layout layout)
{
    const uint8_t* p = src + x;
    if (layout.evenStep == layout.oddStep) {
        store(dst + x, clampToNeighbours(p, pitch, sides(p, pitch, layout.evenStep)));
        return;
    }
    const Sides even = sides(p, pitch, layout.evenStep);
    const Sides odd = sides(p, pitch, layout.oddStep);
    const Vector mask = evenBytes();
    const Sides mixed{
        select(mask, even.upLeft, odd.upLeft),     select(mask, even.upRight, odd.upRight),
        select(mask, even.left, odd.left),         select(mask, even.right, odd.right),
        select(mask, even.downLeft, odd.downLeft), select(mask, even.downRight, odd.downRight)};
    store(dst + x, clampToNeighbours(p, pitch, mixed));
}

void innerRow(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int rowBytes, Layout layout)
{
    // Vectors cover [from, to): every byte there has both side neighbours, and no load leaves
    // the row. `from` is even, and so is every vector's start, for the layouts whose steps differ.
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
        vector16(src, pitch, dst, x, layout);
    if (x < to) {
        // The last vector overlaps the one before (the same bytes come out again); kept at an
        // even start where the steps differ, which leaves a byte to the loop below at most.
        const int last = layout.evenStep == layout.oddStep ? to - lanes : (to - lanes) & ~1;
        vector16(src, pitch, dst, last, layout);
        x = last + lanes;
    }
    scalarSpan(src, pitch, dst, rowBytes, x, rowBytes, layout);
}

#else

void innerRow(const uint8_t* src, std::ptrdiff_t pitch, uint8_t* dst, int rowBytes, Layout layout)
{
    scalarSpan(src, pitch, dst, rowBytes, 0, rowBytes, layout);
}

#endif

} // namespace

void undotPlane(const uint8_t* src, std::ptrdiff_t srcPitch, uint8_t* dst, std::ptrdiff_t dstPitch,
                int rowBytes, int height, Layout layout)
{
    if (rowBytes <= 0 || height <= 0)
        return;
    std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
    for (int y = 1; y + 1 < height; ++y)
        innerRow(src + y * srcPitch, srcPitch, dst + y * dstPitch, rowBytes, layout);
    if (height > 1) {
        std::memcpy(dst + (height - 1) * dstPitch, src + (height - 1) * srcPitch,
                    static_cast<std::size_t>(rowBytes));
    }
}

} // namespace morvane::plugins::undot
