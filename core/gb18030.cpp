#include "core/gb18030.h"

#include "core/tablecodec.h"
#include "core/textscan.h"

#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace morvane::gb18030 {
namespace {

using textscan::isBreak;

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

QString decodeWithWindows(QByteArrayView bytes)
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

bool hasGbCodec()
{
#ifdef Q_OS_WIN
    return true; // code page 54936, or 936 where it is missing
#else
    return QStringEncoder(codecName).isValid();
#endif
}

BmpTable makeTable()
{
    BmpTable table(codecEncode(BmpTable::everyCharacter()));
    return hasGbCodec() ? table : BmpTable();
}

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

constexpr TableCodec codec{table, encodePair, appendWithCodec};

} // namespace

const BmpTable& table()
{
    static const BmpTable made = makeTable();
    return made;
}

QByteArray encodePair(QStringView pair)
{
    return codecEncode(pair.toString());
}

void append(QStringView text, QByteArray& bytes, Breaks breaks)
{
    appendWith(codec, text, bytes, breaks);
}

qsizetype length(QStringView text, Breaks breaks)
{
    return lengthWith(codec, text, breaks);
}

QString decode(QByteArrayView bytes)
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
