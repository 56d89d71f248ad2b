#include "core/numbers.h"

#include "core/codepage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace morvane {
namespace {

// Full-width digits, signs, point and letters typed with a Chinese input method must count
// like their ASCII forms. The walk goes by whole GBK characters so that a trail byte is never
// mistaken for the lead byte of the next character.
std::string foldFullWidth(const QByteArray& bytes)
{
    std::string folded;
    folded.reserve(static_cast<std::size_t>(bytes.size()));
    const auto size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            folded += static_cast<char>(lead);
            continue;
        }
        if (i + 1 == size)
            break; // a lead byte without its trail byte
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
            folded += static_cast<char>(trail - 0x80);
        else if (lead == 0xA1 && trail == 0xA1)
            folded += ' ';
        else if (lead == 0xA1 && trail == 0xAB)
            folded += '~';
        else if (lead == 0xA1 && (trail == 0xEE || trail == 0xEF))
            folded += '*';
        else {
            folded += static_cast<char>(lead);
            folded += static_cast<char>(trail);
        }
    }
    return folded;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number reduced to what the conversion needs: its significant digits and the power
// of ten of the first one. Keeping this small makes a text of millions of digits cheap.
struct Decimal
{
    bool negative = false;
    std::string digits;     // no leading zeros; empty for zero
    bool truncated = false; // non-zero digits were dropped after the kept ones
    std::int64_t exponent = 0;
};

// Far beyond any double, yet far from overflowing when added to a digit count.
constexpr std::int64_t exponentLimit = std::int64_t{1} << 40;
// A double is decided by at most 767 significant digits; the rest only matter as "non-zero".
constexpr std::size_t keptDigits = 800;

std::int64_t readExponent(std::string_view text, std::size_t& pos)
{
    std::size_t p = pos + 1; // past the marker
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p == text.size() || !isDigit(text[p]))
        return 0; // a marker without digits is not part of the number
    std::int64_t value = 0;
    for (; p < text.size() && isDigit(text[p]); ++p)
        value = std::min(value * 10 + (text[p] - '0'), exponentLimit);
    pos = p;
    return negative ? -value : value;
}

void addDigit(Decimal& number, char digit, std::int64_t position)
{
    if (number.digits.empty()) {
        if (digit == '0')
            return;
        number.exponent = position;
    }
    if (number.digits.size() < keptDigits)
        number.digits += digit;
    else if (digit != '0')
        number.truncated = true;
}

// The longest leading "[sign] digits [. digits] [marker [sign] digits]"; false when there is none.
bool readDecimal(std::string_view text, Decimal& number)
{
    std::size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        number.negative = text[pos++] == '-';
    std::int64_t wholeDigits = 0; // power of ten of the next digit is wholeDigits - 1 - index
    std::int64_t index = 0;
    bool seenPoint = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (isDigit(c)) {
            if (!seenPoint)
                ++wholeDigits;
            addDigit(number, c, index++);
        } else {
            break;
        }
    }
    if (index == 0)
        return false;
    number.exponent = wholeDigits - 1 - number.exponent;
    if (pos < text.size() &&
        (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D'))
        number.exponent += readExponent(text, pos);
    return true;
}

double toDouble(const Decimal& number)
{
    const double zero = number.negative ? -0.0 : 0.0;
    if (number.digits.empty())
        return zero;
    const double infinity = number.negative ? -std::numeric_limits<double>::infinity()
                                            : std::numeric_limits<double>::infinity();
    // Well outside the double range: no need to ask the conversion.
    if (number.exponent > 400)
        return infinity;
    if (number.exponent < -400)
        return zero;
    std::string text = number.digits;
    if (number.truncated)
        text += '1';
    text += 'e';
    text += std::to_string(number.exponent - static_cast<std::int64_t>(number.digits.size()) + 1 -
                           (number.truncated ? 1 : 0));
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        return number.exponent > 0 ? infinity : zero;
    return number.negative ? -value : value;
}

// The digits and the power of ten of a value rounded to `precision` significant digits.
struct Rounded
{
    std::string digits;
    int exponent = 0;
};

Rounded roundDecimal(double magnitude, int precision)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, precision - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto marker = text.find('e');
    Rounded rounded;
    for (const char c : text.substr(0, marker))
        if (c != '.')
            rounded.digits += c;
    const auto exponentText = text.substr(marker + 1);
    const std::size_t skip = exponentText.front() == '+' ? 1 : 0;
    std::from_chars(exponentText.data() + skip, exponentText.data() + exponentText.size(),
                    rounded.exponent);
    return rounded;
}

void dropTrailingZeros(std::string& text)
{
    while (!text.empty() && text.back() == '0')
        text.pop_back();
}

std::string scientificText(const Rounded& rounded)
{
    std::string fraction = rounded.digits.substr(1);
    dropTrailingZeros(fraction);
    std::string text = rounded.digits.substr(0, 1);
    if (!fraction.empty())
        text += '.' + fraction;
    std::string exponent = std::to_string(std::abs(rounded.exponent));
    if (exponent.size() < 3)
        exponent.insert(0, 3 - exponent.size(), '0');
    return text + (rounded.exponent < 0 ? "e-" : "e+") + exponent;
}

std::string fixedText(const Rounded& rounded)
{
    std::string whole;
    std::string fraction;
    if (rounded.exponent >= 0) {
        const auto split = static_cast<std::size_t>(rounded.exponent) + 1;
        whole = rounded.digits.substr(0, split);
        fraction = rounded.digits.substr(split);
    } else {
        whole = "0";
        fraction =
            std::string(static_cast<std::size_t>(-rounded.exponent - 1), '0') + rounded.digits;
    }
    dropTrailingZeros(fraction);
    return fraction.empty() ? whole : whole + '.' + fraction;
}

} // namespace

double textToNumber(const QString& text)
{
    const std::string folded = foldFullWidth(toGb18030(text));
    Decimal number;
    if (!readDecimal(folded, number))
        return 0.0;
    return toDouble(number);
}

// Infinities and NaN cannot come from the boxes' texts, but a product can overflow; they are
// written "inf", "-inf" and "nan", which read back as 0 like any other text without a number.
QString numberToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    const QString sign = std::signbit(value) ? QStringLiteral("-") : QString();
    if (std::isinf(value))
        return sign + QStringLiteral("inf");
    constexpr int precision = 13;
    const Rounded rounded = roundDecimal(std::fabs(value), precision);
    const bool scientific = rounded.exponent < -4 || rounded.exponent >= precision;
    const std::string digits = scientific ? scientificText(rounded) : fixedText(rounded);
    return sign + QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
}

double roundToWhole(double value)
{
    if (value == 0.0 || std::isnan(value))
        return value;
    const double lifted = std::fabs(value) + 1e-12;
    double whole = 0;
    const double fraction = std::modf(lifted, &whole);
    return std::copysign(fraction >= 0.5 ? whole + 1 : whole, value);
}

} // namespace morvane
