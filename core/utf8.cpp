#include "core/utf8.h"

#include "core/textscan.h"

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace morvane::utf8 {
namespace {

using textscan::isBreak;

struct UnitCounts
{
    qsizetype fromU80 = 0;  // code units of U+0080 and above
    qsizetype fromU800 = 0; // of U+0800 and above, surrogates and breaks among them
    qsizetype surrogates = 0;
    qsizetype breaks = 0;
};

#ifdef __SSE2__
qsizetype laneSum(__m128i counts)
{
    alignas(16) std::array<quint16, 8> lanes{};
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes.data()), counts);
    qsizetype sum = 0;
    for (quint16 lane : lanes)
        sum += lane;
    return sum;
}

// Eight units at a time, counted in 16-bit lanes (a match is -1) and summed before a lane could
// overflow.
void countBlocks(const char16_t*& in, const char16_t* end, UnitCounts& counts)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i aboveAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i aboveTwoBytes = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i breakBits = _mm_set1_epi16(static_cast<short>(0xFFFE));
    const __m128i lineSeparator = _mm_set1_epi16(static_cast<short>(0x2028));
    while (end - in >= 8) {
        const qsizetype steps = std::min<qsizetype>((end - in) / 8, 0x7FFF);
        __m128i belowU80 = zero;
        __m128i belowU800 = zero;
        __m128i surrogates = zero;
        __m128i breaks = zero;
        for (qsizetype i = 0; i < steps; ++i, in += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i top = _mm_and_si128(units, aboveTwoBytes);
            belowU80 =
                _mm_sub_epi16(belowU80, _mm_cmpeq_epi16(_mm_and_si128(units, aboveAscii), zero));
            belowU800 = _mm_sub_epi16(belowU800, _mm_cmpeq_epi16(top, zero));
            surrogates = _mm_sub_epi16(surrogates, _mm_cmpeq_epi16(top, surrogate));
            breaks = _mm_sub_epi16(breaks,
                                   _mm_cmpeq_epi16(_mm_and_si128(units, breakBits), lineSeparator));
        }
        counts.fromU80 += steps * 8 - laneSum(belowU80);
        counts.fromU800 += steps * 8 - laneSum(belowU800);
        counts.surrogates += laneSum(surrogates);
        counts.breaks += laneSum(breaks);
    }
}
#endif

UnitCounts countUnits(QStringView text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    UnitCounts counts;
#ifdef __SSE2__
    countBlocks(in, end, counts);
#endif
    for (; in != end; ++in) {
        counts.fromU80 += *in >= 0x80;
        counts.fromU800 += *in >= 0x800;
        counts.surrogates += QChar::isSurrogate(*in);
        counts.breaks += isBreak(*in);
    }
    return counts;
}

qsizetype loneSurrogates(QStringView text)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    qsizetype lone = 0;
    for (; in != end; ++in) {
        if (!QChar::isSurrogate(*in))
            continue;
        if (textscan::isPair(in, end))
            ++in;
        else
            ++lone;
    }
    return lone;
}

char continuation(char32_t c, int shift)
{
    return static_cast<char>(0x80 | ((c >> shift) & 0x3F));
}

} // namespace

void append(QStringView text, QByteArray& bytes, Breaks breaks)
{
    if (text.isEmpty())
        return;
    // Sized exactly enough, as a megabyte script is written on every keystroke: ASCII takes one
    // byte, any other code unit at most three (a pair four for its two units).
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size() + 2 * textscan::countNonAscii(text));
    char* out = bytes.data() + start;
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    while (in != end) {
        if (*in < 0x80) {
            textscan::copyAscii(in, end, out);
            continue;
        }
        const char16_t c = *in++;
        if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | c >> 6);
            *out++ = continuation(c, 0);
        } else if (breaks == Breaks::AsCrLf && isBreak(c)) {
            *out++ = '\r';
            *out++ = '\n';
        } else if (!QChar::isSurrogate(c)) {
            *out++ = static_cast<char>(0xE0 | c >> 12);
            *out++ = continuation(c, 6);
            *out++ = continuation(c, 0);
        } else if (QChar::isHighSurrogate(c) && in != end && QChar::isLowSurrogate(*in)) {
            const char32_t pair = QChar::surrogateToUcs4(c, *in++);
            *out++ = static_cast<char>(0xF0 | pair >> 18);
            *out++ = continuation(pair, 12);
            *out++ = continuation(pair, 6);
            *out++ = continuation(pair, 0);
        } else {
            *out++ = '?'; // a lone surrogate is no character at all; show where it was
        }
    }
    bytes.truncate(out - bytes.data());
}

// Worked out from the code units without encoding: counted as if every unit were a character
// of the plane (one byte, a second from U+0080, a third from U+0800), then corrected where it is
// not one.
qsizetype length(QStringView text, Breaks breaks)
{
    const UnitCounts counts = countUnits(text);
    qsizetype length = text.size() + counts.fromU80 + counts.fromU800;
    if (breaks == Breaks::AsCrLf)
        length -= counts.breaks; // "\r\n": two bytes
    if (counts.surrogates != 0)  // a pair takes four bytes for its two units, a lone one "?"
        length -= counts.surrogates + loneSurrogates(text);
    return length;
}

} // namespace morvane::utf8
