// A subtitle file's bytes as TextSub reads them: the encoding decided and the text turned into
// UTF-8, then read as the format its extension and content say. The first byte picks the charset
// (none, GB2312, Big5) and the file's extension; the rest is the file. The text handed on must be
// valid UTF-8 without NUL, and every event read must have a length that is not negative.
#include "plugins/vsfilter/textencoding.h"
#include "plugins/vsfilter/textsubtitles.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QString>
#include <array>

using namespace morvane::vsfilter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const std::array<int, 3> charsets = {0, charsetGb2312, charsetBig5};
    static const std::array<const char*, 8> names = {"a.srt", "a.ass", "a.ssa", "a.sub",
                                                     "a.vtt", "a.smi", "a.lrc", "a.txt"};
    const int charset = charsets[data[0] % charsets.size()];
    const QString name = QString::fromLatin1(names[(data[0] / charsets.size()) % names.size()]);
    const QByteArray bytes = morvane::fuzz::bytesOf(data + 1, size - 1);

    const QByteArray utf8 = toUtf8(bytes, charset);
    FUZZ_CHECK(!utf8.contains('\0'));
    FUZZ_CHECK(QString::fromUtf8(utf8).toUtf8() == utf8);

    TextSubtitles subtitles;
    const QString error = readTextSubtitles(utf8, name, 25, subtitles);
    if (error.isEmpty() && !subtitles.isAssScript) {
        FUZZ_CHECK(!subtitles.events.empty());
        for (const SubtitleEvent& event : subtitles.events)
            FUZZ_CHECK(event.durationMs >= 0);
    }
    return 0;
}
