#include "core/tablecodec.h"

#include "core/textscan.h"

#include <algorithm>

namespace morvane {

using textscan::isBreak;
using textscan::isPair;

void appendWith(const TableCodec& codec, QStringView text, QByteArray& bytes, Breaks breaks)
{
    if (text.isEmpty())
        return;
    // Sized exactly enough: a megabyte script is written on every keystroke, and a generous
    // buffer would cost fresh pages each time. ASCII takes one byte, anything else at most four;
    // three more let the last character copy a whole table entry.
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size() + 3 * textscan::countNonAscii(text) + 3);
    char* out = bytes.data() + start;
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    const BmpTable* table = nullptr;
    while (in != end) {
        textscan::copyAscii(in, end, out); // ASCII is the same in every code page written here
        if (in == end)
            break;
        const char16_t c = *in;
        if (breaks == Breaks::AsCrLf && isBreak(c)) {
            *out++ = '\r';
            *out++ = '\n';
            ++in;
            continue;
        }
        if (!table && !(table = &codec.table())->usable()) {
            bytes.truncate(out - bytes.data());
            codec.appendWithoutTable(QStringView(in, end), bytes, breaks);
            return;
        }
        if (!QChar::isSurrogate(c)) {
            out = table->put(c, out);
            ++in;
        } else if (isPair(in, end)) {
            const QByteArray coded = codec.encodePair(QStringView(in, 2));
            out = std::copy(coded.begin(), coded.end(), out);
            in += 2;
        } else {
            *out++ = '?'; // a lone surrogate is no character at all; show where it was
            ++in;
        }
    }
    bytes.truncate(out - bytes.data());
}

qsizetype lengthWith(const TableCodec& codec, QStringView text, Breaks breaks)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = in + text.size();
    const BmpTable* table = nullptr;
    qsizetype length = 0;
    for (; in != end; ++in) {
        const char16_t* const asciiStart = in;
        textscan::skipAscii(in, end);
        length += in - asciiStart;
        if (in == end)
            break;
        const char16_t c = *in;
        if (breaks == Breaks::AsCrLf && isBreak(c)) {
            length += 2;
        } else if (!table && !(table = &codec.table())->usable()) {
            QByteArray rest;
            codec.appendWithoutTable(QStringView(in, end), rest, breaks);
            return length + rest.size();
        } else if (!QChar::isSurrogate(c)) {
            length += table->length(c);
        } else if (isPair(in, end)) {
            length += codec.encodePair(QStringView(in, 2)).size();
            ++in;
        } else {
            ++length;
        }
    }
    return length;
}

} // namespace morvane
