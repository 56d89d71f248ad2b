#include "core/gb18030.h"

#include "core/textscan.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace morvane::gb18030 {
namespace {

using textscan::isBreak;
using textscan::isPair;

#ifdef Q_OS_WIN
// A Qt built without ICU has no GB18030 codec. Windows has it as code page 54936; wine lacks that
// one, and GBK (936) is the closest it offers.
UINT windowsCodePage()
{
    static const UINT page = IsValidCodePage(54936) ? 54936u : 936u;
    return page;
}

QByteArray encodeWithWindows(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(windowsCodePage(), 0, wide, length, nullptr, 0, nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(windowsCodePage(), 0, wide, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

QString decodeWithWindows(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return {};
    const int length = static_cast<int>(bytes.size());
    const int size =
        MultiByteToWideChar(windowsCodePage(), 0, bytes.constData(), length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(windowsCodePage(), 0, bytes.constData(), length,
                        reinterpret_cast<wchar_t*>(text.data()), size);
    return text;
}
#endif

constexpr auto codecName = "GB18030";

// The platform's codec, a whole text at a time.
QByteArray codecEncode(const QString& text)
{
    // Stateless: a lone surrogate at the end is written as a substitute, not held back.
    QStringEncoder encoder(codecName, QStringConverter::Flag::Stateless);
    if (encoder.isValid())
        return encoder.encode(text);
#ifdef Q_OS_WIN
    return encodeWithWindows(text);
#else
    // Without any GB18030 codec, UTF-8 at least keeps every character; never empty bytes.
    return text.toUtf8();
#endif
}

// The pane writes the whole script on every keystroke, and the codec is slow per character: the
// bytes of every character of the Basic Multilingual Plane are taken from the codec once, in one
// call, and looked up from then on. Surrogate pairs still go through the codec.
class BmpTable
{
public:
    static const BmpTable& instance()
    {
        static const BmpTable table;
        return table;
    }

    bool usable() const { return m_usable; }
    // Writes the character's bytes at `out`, returning the position after them. All four bytes
    // of the entry are copied whatever its length: the caller's buffer has room for that.
    char* put(char16_t c, char* out) const
    {
        const Entry& e = m_entries[c];
        std::memcpy(out, e.bytes.data(), 4);
        return out + e.length;
    }
    int length(char16_t c) const { return m_entries[c].length; }

private:
    struct Entry
    {
        std::array<char, 4> bytes{};
        quint8 length = 0;
    };

    static bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

    BmpTable() : m_entries(0x10000)
    {
        QString all;
        all.reserve(0x10000);
        for (char32_t c = 0x80; c <= 0xFFFF; ++c)
            if (!isSurrogate(c))
                all += QChar(char16_t(c));
        const QByteArray bytes = codecEncode(all);
        // GB18030 (and GBK) sequences tell their own length: one byte below 0x80, four when the
        // second byte is a digit, else two. Anything else (no GB codec at all) is not used.
        qsizetype at = 0;
        for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
            if (isSurrogate(c))
                continue;
            const qsizetype left = bytes.size() - at;
            const auto first = quint8(left > 0 ? bytes[at] : 0);
            const auto second = quint8(left > 1 ? bytes[at + 1] : 0);
            const int length = first < 0x80 ? 1 : (second >= 0x30 && second <= 0x39 ? 4 : 2);
            if (left < length)
                return;
            Entry& e = m_entries[c];
            std::copy_n(bytes.constData() + at, length, e.bytes.data());
            e.length = quint8(length);
            at += length;
        }
        m_usable = at == bytes.size() && hasGbCodec();
    }

    static bool hasGbCodec()
    {
#ifdef Q_OS_WIN
        return true; // code page 54936, or 936 where it is missing
#else
        return QStringEncoder(codecName).isValid();
#endif
    }

    std::vector<Entry> m_entries;
    bool m_usable = false;
};

// Without a table (no GB18030 codec at all) the codec takes each run between breaks whole.
void appendWithCodec(QStringView text, QByteArray& bytes, Breaks breaks)
{
    if (breaks == Breaks::AsCharacters) {
        bytes += codecEncode(text.toString());
        return;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBreak(text[i].unicode()))
            continue;
        bytes += codecEncode(text.sliced(from, i - from).toString());
        if (i < text.size())
            bytes += "\r\n";
        from = i + 1;
    }
}

} // namespace

void append(QStringView text, QByteArray& bytes, Breaks breaks)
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
        textscan::copyAscii(in, end, out); // ASCII is the same in GB18030
        if (in == end)
            break;
        const char16_t c = *in;
        if (breaks == Breaks::AsCrLf && isBreak(c)) {
            *out++ = '\r';
            *out++ = '\n';
            ++in;
            continue;
        }
        if (!table && !(table = &BmpTable::instance())->usable()) {
            bytes.truncate(out - bytes.data());
            appendWithCodec(QStringView(in, end), bytes, breaks);
            return;
        }
        if (!QChar::isSurrogate(c)) {
            out = table->put(c, out);
            ++in;
        } else if (isPair(in, end)) {
            const QByteArray coded = codecEncode(QString(reinterpret_cast<const QChar*>(in), 2));
            out = std::copy(coded.begin(), coded.end(), out);
            in += 2;
        } else {
            *out++ = '?'; // a lone surrogate is no character at all; show where it was
            ++in;
        }
    }
    bytes.truncate(out - bytes.data());
}

qsizetype length(QStringView text, Breaks breaks)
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
        } else if (!table && !(table = &BmpTable::instance())->usable()) {
            QByteArray rest;
            appendWithCodec(QStringView(in, end), rest, breaks);
            return length + rest.size();
        } else if (!QChar::isSurrogate(c)) {
            length += table->length(c);
        } else if (isPair(in, end)) {
            length += codecEncode(QString(reinterpret_cast<const QChar*>(in), 2)).size();
            ++in;
        } else {
            ++length;
        }
    }
    return length;
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder(codecName);
    if (decoder.isValid())
        return decoder.decode(bytes);
#ifdef Q_OS_WIN
    return decodeWithWindows(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

} // namespace morvane::gb18030
