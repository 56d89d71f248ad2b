#include "core/ini.h"

#include "core/codepage.h"

#include <optional>

// The file is handled as raw bytes, a line at a time, and a write splices the one line it
// changes into the old bytes: every other byte of the file, garbage included, stays as it was.
// Lines are written in the system's code page. The file may still be one an earlier version
// wrote in GB18030: a name is found in either encoding. Where the system's code page is UTF-8, a
// value or a section line whose bytes are not valid UTF-8 is read as GB18030; on Windows a value
// is read in code page 936, which differs from GB18030 only in a few rare characters and "€".
// "=", "\"", white space and the line end are never part of a multi-byte character in either, so
// they are found with plain byte searches. In GB18030 "]" and ASCII letters can be the second
// byte of a Chinese character, so there those are looked at a whole character at a time.

namespace morvane::ini {
namespace {

// What the platform's read returns at most: its 10240-byte buffer less the terminating zero.
constexpr qsizetype maxValueBytes = 10239;

// Whether bytes of the file are in the system's code page as UTF-8 has it, rather than an
// earlier version's GB18030.
bool isUtf8(QByteArrayView bytes)
{
    return systemCodePageIsUtf8() && bytes.isValidUtf8();
}

// Length of the GB18030 character at `at`; a byte that starts no valid character stands alone.
qsizetype gbCharLength(QByteArrayView bytes, qsizetype at)
{
    const auto lead = static_cast<uchar>(bytes[at]);
    const qsizetype left = bytes.size() - at;
    if (lead < 0x81 || lead == 0xFF || left < 2)
        return 1;
    const auto second = static_cast<uchar>(bytes[at + 1]);
    if (second >= 0x30 && second <= 0x39)
        return left >= 4 ? 4 : 1;
    if (second >= 0x40 && second != 0x7F && second != 0xFF)
        return 2;
    return 1;
}

qsizetype findGbChar(QByteArrayView bytes, char wanted, qsizetype from)
{
    for (qsizetype at = from; at < bytes.size(); at += gbCharLength(bytes, at)) {
        if (bytes[at] == wanted)
            return at;
    }
    return -1;
}

QByteArrayView cutGb18030(QByteArrayView bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = 0;
    while (end + gbCharLength(bytes, end) <= limit)
        end += gbCharLength(bytes, end);
    return bytes.first(end);
}

// A UTF-8 character's later bytes are 10xxxxxx: the cut goes back to where one starts.
QByteArrayView cutUtf8(QByteArrayView bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = limit;
    while (end > 0 && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.first(end);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `wanted` comes from an encoder, so its characters mark the boundaries: only where it has a
// single-byte character may the stored name differ, and only in ASCII letter case. In UTF-8 every
// byte of a longer character is 0x80 or above, so its bytes can be taken one at a time.
bool sameName(QByteArrayView stored, QByteArrayView wanted, bool wantedIsUtf8)
{
    if (stored.size() != wanted.size())
        return false;
    for (qsizetype at = 0; at < wanted.size();) {
        const qsizetype length = wantedIsUtf8 ? 1 : gbCharLength(wanted, at);
        if (length == 1 ? asciiLower(stored[at]) != asciiLower(wanted[at])
                        : stored.sliced(at, length) != wanted.sliced(at, length))
            return false;
        at += length;
    }
    return true;
}

// A section or key name as the file may hold it.
struct Name
{
    QByteArray own;     // in the system's code page
    QByteArray gb18030; // as earlier versions wrote it
};

Name encodedName(const QString& name)
{
    return {toCodePage(name).trimmed(), toGb18030(name).trimmed()};
}

bool isNamed(QByteArrayView stored, const Name& wanted)
{
    return sameName(stored, wanted.own, systemCodePageIsUtf8()) ||
           sameName(stored, wanted.gb18030, false);
}

struct Line
{
    qsizetype begin = 0;
    qsizetype contentEnd = 0; // where "\n" or "\r\n" starts; `end` when the line has neither
    qsizetype end = 0;

    bool hasLineEnd() const { return contentEnd != end; }
};

Line lineAt(QByteArrayView bytes, qsizetype begin)
{
    const qsizetype newline = bytes.indexOf('\n', begin);
    if (newline < 0)
        return {begin, bytes.size(), bytes.size()};
    const bool crlf = newline > begin && bytes[newline - 1] == '\r';
    return {begin, crlf ? newline - 1 : newline, newline + 1};
}

enum class Kind { Blank, Section, Key };

struct Parsed
{
    Kind kind = Kind::Blank;
    QByteArrayView name;
    QByteArrayView value;
};

// A line without "=" is a key with an empty value, as the platform has it: writing that key
// then replaces the line instead of adding a second one that reads would never reach.
// "[" without a closing "]" makes no section.
Parsed parse(QByteArrayView bytes, const Line& line)
{
    const QByteArrayView text = bytes.sliced(line.begin, line.contentEnd - line.begin).trimmed();
    if (text.isEmpty())
        return {};
    if (text.front() == '[') {
        const qsizetype close = isUtf8(text) ? text.indexOf(']', 1) : findGbChar(text, ']', 1);
        if (close > 0)
            return {Kind::Section, text.sliced(1, close - 1).trimmed(), {}};
    }
    const qsizetype equals = text.indexOf('=');
    if (equals < 0)
        return {Kind::Key, text, {}};
    return {Kind::Key, text.first(equals).trimmed(), text.sliced(equals + 1).trimmed()};
}

struct Found
{
    std::optional<Line> section; // the first section of that name: its header line
    std::optional<Line> key;     // the first line of the key in that section
    Line lastKey;                // a new key goes after it: the last key line, else the header
};

Found find(QByteArrayView bytes, const Name& section, const Name& key)
{
    Found found;
    for (qsizetype at = 0; at < bytes.size();) {
        const Line line = lineAt(bytes, at);
        at = line.end;
        const Parsed parsed = parse(bytes, line);
        if (!found.section) {
            if (parsed.kind == Kind::Section && isNamed(parsed.name, section)) {
                found.section = line;
                found.lastKey = line;
            }
        } else if (parsed.kind == Kind::Section) {
            break;
        } else if (parsed.kind == Kind::Key) {
            if (isNamed(parsed.name, key)) {
                found.key = line;
                break;
            }
            found.lastKey = line;
        }
    }
    return found;
}

QByteArrayView unquoted(QByteArrayView value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.sliced(1, value.size() - 2);
    return value;
}

void insertKey(QByteArray& bytes, const Line& after, const QByteArray& keyLine)
{
    const QByteArray lineEnd = after.hasLineEnd() ? QByteArray() : QByteArray("\r\n");
    bytes.insert(after.end, lineEnd + keyLine + "\r\n");
}

void appendSection(QByteArray& bytes, const QString& section, const QByteArray& keyLine)
{
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += "\r\n";
    bytes += '[' + toCodePage(section) + "]\r\n" + keyLine + "\r\n";
}

} // namespace

QString value(QByteArrayView file, const QString& section, const QString& key)
{
    const Found found = find(file, encodedName(section), encodedName(key));
    if (!found.key)
        return {};
    const QByteArrayView value = unquoted(parse(file, *found.key).value);
    if (isUtf8(value))
        return QString::fromUtf8(cutUtf8(value, maxValueBytes));
    // Code page 936 cuts where GB18030 does: its own sequences are GB18030's, and its one-byte
    // 0x80 stands alone in both.
    const QByteArray cut = cutGb18030(value, maxValueBytes).toByteArray();
    return systemCodePageIsUtf8() ? fromGb18030(cut) : fromCodePage(cut);
}

QByteArray withValue(QByteArray file, const QString& section, const QString& key,
                     const QString& value)
{
    const Found found = find(file, encodedName(section), encodedName(key));
    const QByteArray keyLine = toCodePage(key) + '=' + toCodePage(value);
    if (found.key)
        file.replace(found.key->begin, found.key->contentEnd - found.key->begin, keyLine);
    else if (found.section)
        insertKey(file, found.lastKey, keyLine);
    else
        appendSection(file, section, keyLine);
    return file;
}

} // namespace morvane::ini
