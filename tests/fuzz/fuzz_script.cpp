// Script assembly with any text in every field. The first byte picks the loader, whether a rate
// was chosen from the list and the path separator; the other bytes, as UTF-8, are the texts in
// the order of `fields` below, separated by NUL bytes. Missing texts are empty.
#include "core/script.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QByteArrayList>
#include <QStringList>
#include <array>

using namespace morvane;

namespace {

// The texts a generation writes into the script as they stand, in input order.
constexpr std::array fields = {
    &ScriptSettings::programFolder,   &ScriptSettings::loaderText,
    &ScriptSettings::frameRateText,   &ScriptSettings::videoPath,
    &ScriptSettings::colourSpaceText, &ScriptSettings::crop,
    &ScriptSettings::resize,          &ScriptSettings::subtitle1,
    &ScriptSettings::subtitle2,       &ScriptSettings::subtitle3,
    &ScriptSettings::vobSub,          &ScriptSettings::borders,
    &ScriptSettings::sharpen,         &ScriptSettings::denoise,
    &ScriptSettings::tweak,           &ScriptSettings::trim,
    &ScriptSettings::levels,          &ScriptSettings::flip,
};

ScriptSettings settingsOf(const std::uint8_t* data, std::size_t size)
{
    ScriptSettings s;
    s.loaderIndex = data[0] & 1 ? 1 : 0;
    s.frameRateIndex = data[0] & 2 ? -1 : 0;
    s.separator = data[0] & 4 ? QLatin1Char('/') : QLatin1Char('\\');
    const QList<QByteArray> texts = fuzz::bytesOf(data + 1, size - 1).split('\0');
    for (std::size_t i = 0; i < fields.size() && i < std::size_t(texts.size()); ++i)
        s.*fields[i] = QString::fromUtf8(texts[qsizetype(i)]);
    return s;
}

// The frame rate text reaches the script only when a rate was chosen for DirectShowSource.
bool frameRateWritten(const ScriptSettings& s)
{
    return s.loaderIndex == 0 && s.frameRateIndex != 0;
}

// A script always has 22 lines between its "\r\n"s; each "\r\n" that a text holds adds one line,
// once for every time the text is written, and the folder is written three times.
//
// That count is exact because no "\r\n" can form where a text meets what surrounds it: that would
// take a "\r" just before the meeting point and a "\n" just after it. After a text comes a joining
// "\r\n" (starts with "\r"), the separator, "(", "\"", "," or the end of the script; before one
// comes a joining "\r\n" (ends with "\n"), "\"" or ",". A lone "\r" or "\n" in a text, or a text
// ending in "\r" before the joining "\r\n" ("\r\r\n"), therefore adds no line, and "\r\n" cannot
// overlap itself, so the split finds exactly the "\r\n"s of the pieces.
qsizetype expectedLines(const ScriptSettings& s)
{
    const auto breaks = [](const QString& text) { return text.count(QStringLiteral("\r\n")); };
    qsizetype lines = 22 + 3 * breaks(s.programFolder);
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] != &ScriptSettings::frameRateText || frameRateWritten(s))
            lines += breaks(s.*fields[i]);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const ScriptSettings s = settingsOf(data, size);
    const QString script = composeScript(s).text;
    FUZZ_CHECK(script.split(QStringLiteral("\r\n")).size() == expectedLines(s));
    // Every text is in the script verbatim: nothing is trimmed, escaped or converted.
    for (const auto field : fields) {
        if (field != &ScriptSettings::frameRateText || frameRateWritten(s))
            FUZZ_CHECK(script.contains(s.*field));
    }
    return 0;
}
