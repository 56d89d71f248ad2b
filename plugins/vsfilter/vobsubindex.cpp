/*
 * Parses the text of a VobSub .idx into a VobSubIndex, one line at a time. Each non-blank line
 * that is not a "#" comment and holds a colon is split into a lowercased key and its value, and
 * readLine fills the index from it. A Reading carried from line to line keeps the running delay,
 * the time offset and which "id" lines have been seen. Once the lines are read, a missing size or
 * palette, or no entries at all, fails the parse; otherwise the entries are sorted by time.
 */
#include "plugins/vsfilter/vobsubindex.h"

#include <QList>
#include <algorithm>

namespace morvane::vsfilter {
namespace {

// Pictures larger than this are no DVD's, nor any subtitle's.
constexpr int largestSide = 8192;

// The text is trimmed first, so spaces around a number are accepted; an empty or non-numeric text
// gives false.
bool parseInt(QByteArrayView text, qint64& value, int base = 10)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok, base);
    return ok;
}

// "hh:mm:ss:mmm", with a "-" before it where a delay goes back.
bool parseTime(QByteArrayView text, qint64& ms)
{
    text = text.trimmed();
    const bool negative = text.startsWith('-');
    if (negative)
        text = text.sliced(1);
    const QList<QByteArray> parts = text.toByteArray().split(':');
    qint64 values[4] = {};
    // A "-" inside a part fails, because every part must be at least 0; only the leading one makes
    // a time negative.
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (parts[i].isEmpty() || !parseInt(parts[i], values[i]) || values[i] < 0 ||
            values[i] > 1000000)
            return false;
    // For example "00:01:02:500" gives ((0 * 60 + 1) * 60 + 2) * 1000 + 500 = 62500. Capping each
    // part at 1000000 keeps this product well inside qint64.
    ms = ((values[0] * 60 + values[1]) * 60 + values[2]) * 1000 + values[3];
    if (negative)
        ms = -ms;
    return true;
}

bool parseSize(QByteArrayView text, int& width, int& height)
{
    const QList<QByteArray> parts = text.toByteArray().split('x');
    qint64 w = 0;
    qint64 h = 0;
    if (parts.size() != 2 || !parseInt(parts[0], w) || !parseInt(parts[1], h) || w < 1 || h < 1 ||
        w > largestSide || h > largestSide)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

bool parseOrigin(QByteArrayView text, int& x, int& y)
{
    const QList<QByteArray> parts = text.toByteArray().split(',');
    qint64 ox = 0;
    qint64 oy = 0;
    if (parts.size() != 2 || !parseInt(parts[0], ox) || !parseInt(parts[1], oy) ||
        std::abs(ox) > largestSide || std::abs(oy) > largestSide)
        return false;
    x = int(ox);
    y = int(oy);
    return true;
}

bool parsePalette(QByteArrayView text, std::array<std::uint32_t, 16>& palette)
{
    const QList<QByteArray> colours = text.toByteArray().split(',');
    if (colours.size() != 16)
        return false;
    for (int i = 0; i < 16; ++i) {
        qint64 colour = 0;
        const QByteArray hex = colours[i].trimmed();
        // Six hex digits at most, so every colour fits 0xRRGGBB.
        if (hex.isEmpty() || hex.size() > 6 || !parseInt(hex, colour, 16) || colour < 0)
            return false;
        palette[size_t(i)] = std::uint32_t(colour);
    }
    return true;
}

// "en, index: 0"
bool parseId(QByteArrayView text, QByteArray& language, int& stream)
{
    const qsizetype comma = text.indexOf(',');
    const qsizetype index = text.indexOf("index:");
    qint64 value = 0;
    // If "index:" is missing, indexOf gives -1, which lies below any comma found, so that fails
    // too. The number is read from just past the six characters of "index:".
    if (comma < 0 || index < comma || !parseInt(text.sliced(index + 6), value) || value < 0 ||
        value > 31)
        return false;
    language = text.first(comma).trimmed().toByteArray();
    stream = int(value);
    return true;
}

// "hh:mm:ss:mmm, filepos: 0000abcd"
bool parseTimestamp(QByteArrayView text, qint64 delay, VobSubEntry& entry)
{
    const qsizetype comma = text.indexOf(',');
    const qsizetype position = text.indexOf("filepos:");
    qint64 time = 0;
    qint64 offset = 0;
    // The hex offset starts just past the eight characters of "filepos:". With a time of
    // 00:00:01:000 and a shift of 500, the entry's time is 1500.
    if (comma < 0 || position < comma || !parseTime(text.first(comma), time) ||
        !parseInt(text.sliced(position + 8), offset, 16) || offset < 0)
        return false;
    entry = VobSubEntry{time + delay, offset};
    return true;
}

// State that one line leaves for the next: the summed delays, the last time offset, whether a size
// and a palette were read, and whether a first or a later "id" line has been met.
struct Reading
{
    VobSubIndex& index;
    qint64 delay = 0;
    qint64 timeOffset = 0;
    bool hasSize = false;
    bool hasPalette = false;
    bool inFirstLanguage = false;
    bool pastFirstLanguage = false;
};

// One "key: value" line; false when its value cannot be read.
bool readLine(QByteArrayView key, QByteArrayView value, Reading& reading)
{
    VobSubIndex& index = reading.index;
    if (key == "size")
        return reading.hasSize = parseSize(value, index.width, index.height);
    if (key == "org")
        return parseOrigin(value, index.originX, index.originY);
    if (key == "palette")
        return reading.hasPalette = parsePalette(value, index.palette);
    // Taken as a plain millisecond count, or else as a time. It shifts only the timestamp lines
    // that come after it.
    if (key == "time offset")
        return parseInt(value, reading.timeOffset) || parseTime(value, reading.timeOffset);
    if (key == "id") {
        if (reading.inFirstLanguage)
            reading.pastFirstLanguage = true;
        reading.inFirstLanguage = true;
        // Only the first "id" line is parsed. A second one marks the end of the first language
        // without being read, so a malformed later id is no error.
        return reading.pastFirstLanguage || parseId(value, index.language, index.streamIndex);
    }
    // Once past the first language, only size, org, palette, time offset and id are still read;
    // delay and timestamp lines are skipped.
    if (reading.pastFirstLanguage)
        return true;
    if (key == "delay") {
        qint64 delay = 0;
        if (!parseTime(value, delay))
            return false;
        // Delays add up: lines of 00:00:01:000 and -00:00:00:200 shift the timestamps after them
        // by 800 ms.
        reading.delay += delay;
        return true;
    }
    if (key == "timestamp") {
        VobSubEntry entry;
        if (!parseTimestamp(value, reading.delay + reading.timeOffset, entry))
            return false;
        index.entries.push_back(entry);
    }
    return true;
}

} // namespace

QString parseVobSubIndex(QByteArrayView text, VobSubIndex& index)
{
    // Reset so that nothing from an earlier call survives.
    index = {};
    Reading reading{index};
    int lineNumber = 0;
    for (QByteArrayView rest = text; !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        // trimmed also drops a "\r", so CRLF files read as well. lineNumber counts blank and
        // comment lines too, so the error names the file's own line.
        const QByteArrayView line = (end < 0 ? rest : rest.first(end)).trimmed();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        ++lineNumber;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.first(colon).trimmed().toByteArray().toLower();
        if (!readLine(key, line.sliced(colon + 1), reading))
            return QStringLiteral("line %1 of the .idx cannot be read (%2)")
                .arg(lineNumber)
                .arg(QString::fromUtf8(key));
    }
    if (!reading.hasSize)
        return QStringLiteral("the .idx gives no picture size");
    if (!reading.hasPalette)
        return QStringLiteral("the .idx gives no palette");
    if (index.entries.empty())
        return QStringLiteral("the .idx lists no subtitles");
    // A stable sort keeps file order among entries with equal times.
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const auto& a, const auto& b) { return a.timeMs < b.timeMs; });
    return {};
}

} // namespace morvane::vsfilter
