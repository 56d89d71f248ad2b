#include "core/ini.h"

#include "core/codepage.h"

#include <optional>

// The file is handled as raw GB18030 bytes, a line at a time, and a write splices the one line it
// changes into the old bytes: every other byte of the file, garbage included, stays as it was.
// "=", "\"", white space and the line end are never part of a multi-byte character, so they are
// found with plain byte searches; "]" and ASCII letters can be the second byte of a Chinese
// character, so those are looked at a whole character at a time.

namespace morvane::ini {
namespace {

// What the platform's read returns at most: its 10240-byte buffer less the terminating zero.
constexpr qsizetype maxValueBytes = 10239;

// Length of the GB18030 character at `at`; a byte that starts no valid character stands alone.
qsizetype charLength(QByteArrayView bytes, qsizetype at)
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

qsizetype findChar(QByteArrayView bytes, char wanted, qsizetype from)
{
    for (qsizetype at = from; at < bytes.size(); at += charLength(bytes, at)) {
        if (bytes[at] == wanted)
            return at;
    }
    return -1;
}

QByteArrayView cutAtCharBoundary(QByteArrayView bytes, qsizetype limit)
{
    if (bytes.size() <= limit)
        return bytes;
    qsizetype end = 0;
    while (end + charLength(bytes, end) <= limit)
        end += charLength(bytes, end);
    return bytes.first(end);
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// `wanted` comes from the encoder, so its characters mark the boundaries: only where it has a
// single-byte character may the stored name differ, and only in ASCII letter case.
bool sameName(QByteArrayView stored, QByteArrayView wanted)
{
    if (stored.size() != wanted.size())
        return false;
    for (qsizetype at = 0; at < wanted.size();) {
        const qsizetype length = charLength(wanted, at);
        if (length == 1 ? asciiLower(stored[at]) != asciiLower(wanted[at])
                        : stored.sliced(at, length) != wanted.sliced(at, length))
            return false;
        at += length;
    }
    return true;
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
        const qsizetype close = findChar(text, ']', 1);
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

Found find(QByteArrayView bytes, QByteArrayView section, QByteArrayView key)
{
    Found found;
    for (qsizetype at = 0; at < bytes.size();) {
        const Line line = lineAt(bytes, at);
        at = line.end;
        const Parsed parsed = parse(bytes, line);
        if (!found.section) {
            if (parsed.kind == Kind::Section && sameName(parsed.name, section)) {
                found.section = line;
                found.lastKey = line;
            }
        } else if (parsed.kind == Kind::Section) {
            break;
        } else if (parsed.kind == Kind::Key) {
            if (sameName(parsed.name, key)) {
                found.key = line;
                break;
            }
            found.lastKey = line;
        }
    }
    return found;
}

QByteArray encodedName(const QString& name)
{
    return toCodePage(name).trimmed();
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
    return fromCodePage(cutAtCharBoundary(value, maxValueBytes).toByteArray());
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
