#include "core/inputmode.h"

#include "core/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace morvane {
namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString integerRewrite(const QString& text)
{
    qsizetype pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-'))
        negative = text[pos++] == u'-';
    // Saturating: a long run of digits must not overflow, and anything past the 32-bit range
    // ends up at its limit anyway.
    constexpr std::int64_t ceiling = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    for (; pos < text.size() && isAsciiDigit(text[pos]); ++pos)
        magnitude = std::min(magnitude * 10 + (text[pos].unicode() - u'0'), ceiling);
    const std::int64_t value = std::clamp<std::int64_t>(negative ? -magnitude : magnitude,
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
    return QString::number(value);
}

// Only the leading ASCII part can hold the number; reading just that part keeps the number
// reader's full-width folding out of these boxes, since ASCII bytes pass it unchanged.
QString asciiPrefix(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end].unicode() < 0x80)
        ++end;
    return text.left(end);
}

float toSingle(double value)
{
    // A double outside the float range has no defined conversion; the largest finite float
    // keeps the rewritten text readable, and rewriting it again gives the same text.
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::max();
    if (value < -largest)
        return std::numeric_limits<float>::lowest();
    return static_cast<float>(value);
}

void dropTrailingZeros(std::string& text)
{
    while (!text.empty() && text.back() == '0')
        text.pop_back();
}

// What printf's "%g" writes, with three exponent digits at least, in any locale.
QString shortText(float value)
{
    constexpr int precision = 6;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, precision - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto marker = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, marker))
        if (c != '.')
            digits += c;
    const auto exponentText = text.substr(marker + 1);
    const std::size_t skip = exponentText.front() == '+' ? 1 : 0;
    int exponent = 0;
    std::from_chars(exponentText.data() + skip, exponentText.data() + exponentText.size(),
                    exponent);

    std::string out = std::signbit(value) ? "-" : "";
    if (exponent < -4 || exponent >= precision) {
        std::string fraction = digits.substr(1);
        dropTrailingZeros(fraction);
        out += digits.substr(0, 1);
        if (!fraction.empty())
            out += '.' + fraction;
        std::string power = std::to_string(std::abs(exponent));
        if (power.size() < 3)
            power.insert(0, 3 - power.size(), '0');
        out += (exponent < 0 ? "e-" : "e+") + power;
    } else if (exponent >= 0) {
        const auto split = static_cast<std::size_t>(exponent) + 1;
        std::string fraction = digits.substr(split);
        dropTrailingZeros(fraction);
        out += digits.substr(0, split);
        if (!fraction.empty())
            out += '.' + fraction;
    } else {
        std::string fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        dropTrailingZeros(fraction);
        out += "0." + fraction;
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString decimalRewrite(const QString& text)
{
    return shortText(toSingle(textToNumber(asciiPrefix(text))));
}

} // namespace

bool acceptsTypedCharacter(InputMode mode, QChar character)
{
    switch (mode) {
    case InputMode::Normal:
        return true;
    case InputMode::ReadOnly:
        return false;
    case InputMode::Integer:
        return isAsciiDigit(character) || character == u'-';
    case InputMode::Decimal:
        return isAsciiDigit(character) || character == u'-' || character == u'.';
    }
    return false;
}

QString focusLossRewrite(InputMode mode, const QString& text)
{
    QString rewritten;
    switch (mode) {
    case InputMode::Normal:
    case InputMode::ReadOnly:
        return text;
    case InputMode::Integer:
        rewritten = integerRewrite(text);
        break;
    case InputMode::Decimal:
        rewritten = decimalRewrite(text);
        break;
    }
    return rewritten == u"0" ? QString() : rewritten;
}

} // namespace morvane
