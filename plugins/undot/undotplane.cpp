#include "plugins/undot/undotplane.h"

#include "plugins/undot/undotrow.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

// Speed: every output byte needs its eight neighbours' minimum and maximum. A vector register
// does it for 16 or 32 bytes at once: nine unaligned loads (the centre and eight neighbours, from
// three rows that stay in the first level cache), seven minimums, seven maximums and the clamp.
// The baseline of the platform is compiled here (SSE2, which every x86-64 processor has, or NEON
// on 64-bit ARM); undotplane_avx2.cpp has the same for AVX2, taken where the processor has it.
// The bytes at a row's ends, where a vector would read outside the row, go one at a time. (A
// separable form, the minimum of each column of three first, needs as many operations once its
// stores and loads are counted, so the direct one is kept.)

namespace morvane::plugins::undot {

#if defined(MORVANE_UNDOT_AVX2)
// undotplane_avx2.cpp: the inner rows with AVX2.
void innerRowsAvx2(const std::uint8_t* src, std::ptrdiff_t srcPitch, std::uint8_t* dst,
                   std::ptrdiff_t dstPitch, int rowBytes, int height, Layout layout);
#endif

namespace {

#if defined(__SSE2__)
struct Baseline
{
    using Vector = __m128i;
    static constexpr int lanes = 16;
    static Vector load(const uint8_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static void store(uint8_t* p, Vector v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Vector least(Vector a, Vector b) { return _mm_min_epu8(a, b); }
    static Vector most(Vector a, Vector b) { return _mm_max_epu8(a, b); }
    static Vector select(Vector mask, Vector a, Vector b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static Vector evenBytes() { return _mm_set1_epi16(0x00ff); }
};
#elif defined(__ARM_NEON)
struct Baseline
{
    using Vector = uint8x16_t;
    static constexpr int lanes = 16;
    static Vector load(const uint8_t* p) { return vld1q_u8(p); }
    static void store(uint8_t* p, Vector v) { vst1q_u8(p, v); }
    static Vector least(Vector a, Vector b) { return vminq_u8(a, b); }
    static Vector most(Vector a, Vector b) { return vmaxq_u8(a, b); }
    static Vector select(Vector mask, Vector a, Vector b) { return vbslq_u8(mask, a, b); }
    static Vector evenBytes() { return vreinterpretq_u8_u16(vdupq_n_u16(0x00ff)); }
};
#endif

void innerRows(const uint8_t* src, std::ptrdiff_t srcPitch, uint8_t* dst, std::ptrdiff_t dstPitch,
               int rowBytes, int height, Layout layout)
{
#if defined(MORVANE_UNDOT_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        innerRowsAvx2(src, srcPitch, dst, dstPitch, rowBytes, height, layout);
        return;
    }
#endif
#if defined(__SSE2__) || defined(__ARM_NEON)
    RowKernel<Baseline>::innerRows(src, srcPitch, dst, dstPitch, rowBytes, height, layout);
#else
    for (int y = 1; y + 1 < height; ++y) {
        scalarSpan(src + y * srcPitch, srcPitch, dst + y * dstPitch, rowBytes, 0, rowBytes, layout);
    }
#endif
}

} // namespace

void undotPlane(const uint8_t* src, std::ptrdiff_t srcPitch, uint8_t* dst, std::ptrdiff_t dstPitch,
                int rowBytes, int height, Layout layout)
{
    if (rowBytes <= 0 || height <= 0)
        return;
    std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
    innerRows(src, srcPitch, dst, dstPitch, rowBytes, height, layout);
    if (height > 1) {
        std::memcpy(dst + (height - 1) * dstPitch, src + (height - 1) * srcPitch,
                    static_cast<std::size_t>(rowBytes));
    }
}

} // namespace morvane::plugins::undot
