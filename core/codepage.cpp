#include "core/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace morvane {
namespace {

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

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QByteArray toCodePage(const QString& text)
{
    // ASCII is the same in GB18030; the pane writes the whole script on every keystroke, and an
    // all-ASCII script need not go through the codec at all.
    if (isAscii(text))
        return text.toLatin1();
    QStringEncoder encoder(codecName);
    if (encoder.isValid())
        return encoder.encode(text);
#ifdef Q_OS_WIN
    return encodeWithWindows(text);
#else
    // Without any GB18030 codec, UTF-8 at least keeps every character; never empty bytes.
    return text.toUtf8();
#endif
}

QString fromCodePage(const QByteArray& bytes)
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

} // namespace morvane
