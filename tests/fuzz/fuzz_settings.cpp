// The settings file's rules, in memory: read, write one key, read back. Input: one byte choosing
// the section and key names, then the value's bytes in the system's code page up to the first NUL
// byte, then the file's bytes; without a NUL byte there is no file at all.
//
// The names come from a short list: the program's own, ASCII ones, and Chinese ones whose second
// GB18030 byte is "]" or an ASCII letter, which a byte-wise reader of an earlier version's GB18030
// file would take apart. The file's bytes are entirely free.
#include "core/codepage.h"
#include "core/ini.h"
#include "files/playerfile.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QList>
#include <algorithm>

using namespace morvane;

namespace {

// 乚 is 81 5D ("]" second), 乤 is 81 61 ("a" second), 丄 is 81 41 ("A" second).
const QString sections[] = {playerSection, QStringLiteral("Player"), QStringLiteral("乚"),
                            QStringLiteral("乤A")};
const QString keys[] = {playerKey, QStringLiteral("path"), QStringLiteral("丄"),
                        QStringLiteral("乤a")};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

// A value as the file can hold it: one line, no blanks at either end (the reader trims them) and
// not enclosed in double quotes (the reader takes one such pair off). Values in that form must
// come back whole.
QString storableValue(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    for (;;) {
        while (!value.isEmpty() && isBlank(value.front()))
            value.remove(0, 1);
        while (!value.isEmpty() && isBlank(value.back()))
            value.chop(1);
        if (value.size() < 2 || value.front() != u'"' || value.back() != u'"')
            return value;
        value.chop(1);
    }
}

// Lines as the reader splits them: at "\n", each keeping its line end.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype newline = bytes.indexOf('\n', at);
        const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
        lines.append(bytes.sliced(at, end - at));
        at = end;
    }
    return lines;
}

QByteArray lineEnd(const QByteArray& line)
{
    if (line.endsWith("\r\n"))
        return "\r\n";
    return line.endsWith('\n') ? "\n" : "";
}

// Every line of the old file is still there, byte for byte, except at most one: the key's own
// line, which now holds key=value with its old line end. Otherwise new lines come in one place:
// the key's line, after a new section header when the section was missing; an old last line
// without a line end then gets "\r\n" so that they can follow it.
//
// The lines that changed are found between the longest common head and tail of the two files.
// Where an inserted line equals a neighbour, that window is the inserted block rotated, so the
// block is compared as a sorted list.
void checkOtherLinesKept(const QByteArray& before, const QByteArray& after,
                         const QByteArray& header, const QByteArray& keyLine)
{
    const QList<QByteArray> old = linesOf(before);
    const QList<QByteArray> now = linesOf(after);
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const QList<QByteArray> gone = old.sliced(head, old.size() - head - tail);
    QList<QByteArray> added = now.sliced(head, now.size() - head - tail);
    FUZZ_CHECK(gone.size() <= 1);
    if (gone.isEmpty() && added.isEmpty())
        return; // the key already held the value
    if (gone.size() == 1 && !added.isEmpty() && added[0] == gone[0] + "\r\n") {
        FUZZ_CHECK(lineEnd(gone[0]).isEmpty() && tail == 0);
        added.removeFirst();
    } else if (gone.size() == 1) {
        FUZZ_CHECK(added.size() == 1 && added[0] == keyLine + lineEnd(gone[0]));
        return;
    }
    std::sort(added.begin(), added.end());
    QList<QByteArray> withHeader{header, keyLine + "\r\n"};
    std::sort(withHeader.begin(), withHeader.end());
    FUZZ_CHECK(added == QList<QByteArray>{keyLine + "\r\n"} || added == withHeader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString section = sections[data[0] % 4];
    const QString key = keys[(data[0] / 4) % 4];
    const QByteArray rest = fuzz::bytesOf(data + 1, size - 1);
    const qsizetype nul = rest.indexOf('\0');
    const QString value = storableValue(fromCodePage(nul < 0 ? rest : rest.first(nul)));
    const QByteArray before = nul < 0 ? QByteArray() : rest.sliced(nul + 1);

    ini::value(before, section, key);
    const QByteArray after = ini::withValue(before, section, key, value);
    checkOtherLinesKept(before, after, '[' + toCodePage(section) + "]\r\n",
                        toCodePage(key) + '=' + toCodePage(value));
    FUZZ_CHECK(ini::value(after, section, key) == value);
    return 0;
}
