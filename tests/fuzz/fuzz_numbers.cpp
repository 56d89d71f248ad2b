// The number reader and the two focus-loss rewrites on any text. An input starting with byte 0xFF
// gives its other bytes as raw UTF-16, so lone surrogates and every other code unit can appear;
// any other input is UTF-8.
#include "core/inputmode.h"
#include "core/numbers.h"
#include "tests/fuzz/fuzzcheck.h"

#include <cmath>
#include <cstring>

using namespace morvane;

namespace {

QString textOf(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == 0xFF) {
        QString text(static_cast<qsizetype>((size - 1) / 2), Qt::Uninitialized);
        std::memcpy(text.data(), data + 1, static_cast<std::size_t>(text.size()) * 2);
        return text;
    }
    return QString::fromUtf8(fuzz::bytesOf(data, size));
}

bool onlyNumberCharacters(const QString& text)
{
    for (const QChar c : text) {
        if (!(c.isDigit() && c.unicode() < 0x80) && c != u'-' && c != u'+' && c != u'.' &&
            c != u'e')
            return false;
    }
    return true;
}

void checkNumber(const QString& text)
{
    const double value = textToNumber(text);
    FUZZ_CHECK(!std::isnan(value));
    if (!std::isfinite(value))
        return;
    // 13 significant digits bring the value back to within the last of them.
    const double back = textToNumber(numberToText(value));
    FUZZ_CHECK(std::fabs(back - value) <= 1e-12 * std::fabs(value));
}

// The box shows the rewritten text when the focus leaves it again: nothing may change then.
void checkRewrite(InputMode mode, const QString& text)
{
    const QString once = focusLossRewrite(mode, text);
    FUZZ_CHECK(focusLossRewrite(mode, once) == once);
    FUZZ_CHECK(onlyNumberCharacters(once));
    if (mode == InputMode::Integer && !once.isEmpty()) {
        bool isInt = false;
        FUZZ_CHECK(once.toInt(&isInt) != 0 && isInt);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = textOf(data, size);
    checkNumber(text);
    checkRewrite(InputMode::Integer, text);
    checkRewrite(InputMode::Decimal, text);
    return 0;
}
