// UnDot's inner rows with AVX2, 32 bytes at a time: this file alone is compiled for AVX2, and
// undotPlane calls it only where the processor has it.

#include "plugins/undot/undotrow.h"

#include <immintrin.h>

namespace morvane::plugins::undot {

void innerRowsAvx2(const std::uint8_t* src, std::ptrdiff_t srcPitch, std::uint8_t* dst,
                   std::ptrdiff_t dstPitch, int rowBytes, int height, Layout layout);

namespace {

struct Avx2
{
    using Vector = __m256i;
    static constexpr int lanes = 32;
    static Vector load(const uint8_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void store(uint8_t* p, Vector v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vector least(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
    static Vector most(Vector a, Vector b) { return _mm256_max_epu8(a, b); }
    static Vector select(Vector mask, Vector a, Vector b) { return _mm256_blendv_epi8(b, a, mask); }
    static Vector evenBytes() { return _mm256_set1_epi16(0x00ff); }
};

} // namespace

void innerRowsAvx2(const std::uint8_t* src, std::ptrdiff_t srcPitch, std::uint8_t* dst,
                   std::ptrdiff_t dstPitch, int rowBytes, int height, Layout layout)
{
    RowKernel<Avx2>::innerRows(src, srcPitch, dst, dstPitch, rowBytes, height, layout);
}

} // namespace morvane::plugins::undot
