/*
 * Counts non-ASCII code units and skips or copies runs of ASCII in UTF-16 text, eight units per
 * SSE2 step where the processor has it and one at a time for the rest. copyAscii first finds the
 * run's end with skipAscii, then narrows the units to bytes, so the caller's output must have room
 * for the whole run. Each function advances the caller's pointers in place.
 */
#include "core/textscan.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morvane::textscan {

qsizetype countNonAscii(QStringView text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    // Counted in eight 16-bit lanes (a match is -1), summed before a lane could overflow: without
    // a popcount instruction in the baseline x86-64, a count per step would be a library call.
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - in >= 8) {
        // At most 0x7FFF steps per pass, so that no 16-bit lane, which gains one for each ASCII
        // unit, can overflow.
        const qsizetype steps = std::min<qsizetype>((end - in) / 8, 0x7FFF);
        __m128i asciiLanes = _mm_setzero_si128();
        for (qsizetype i = 0; i < steps; ++i, in += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            asciiLanes = _mm_sub_epi16(
                asciiLanes, _mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), _mm_setzero_si128()));
        }
        alignas(16) std::array<quint16, 8> lanes{};
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), asciiLanes);
        // Every unit of the pass is counted, then each lane's ASCII count is taken away: for
        // example, 16 units with 3 ASCII give 16 - 3 = 13.
        count += steps * 8;
        for (quint16 ascii : lanes)
            count -= ascii;
    }
#endif
    for (; in != end; ++in)
        count += *in >= 0x80;
    return count;
}

void skipAscii(const char16_t*& in, const char16_t* end)
{
#ifdef __SSE2__
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - in >= 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_and_si128(units, nonAscii);
        // movemask gives one bit per byte, so 0xFFFF means all eight units are below 0x80; any
        // other unit ends the block, and the scalar loop finds its exact place.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
            break;
        in += 8;
    }
#endif
    while (in != end && *in < 0x80)
        ++in;
}

void copyAscii(const char16_t*& in, const char16_t* end, char*& out)
{
    const char16_t* const from = in;
    skipAscii(in, end);
    const char16_t* next = from;
#ifdef __SSE2__
    for (; in - next >= 8; next += 8, out += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        // packus saturates, but every unit here is below 0x80, so each narrows to its own byte;
        // only the low eight bytes are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
    }
#endif
    for (; next != in; ++next)
        *out++ = static_cast<char>(*next);
}

} // namespace morvane::textscan
