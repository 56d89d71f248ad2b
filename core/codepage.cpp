/*
 * Picks at compile time between UTF-8 and the 936 codec for the system code page. Writing,
 * measuring and reading each take the same branch, so codePageLength always agrees with
 * appendCodePage. The GB18030 pair ignores the system's code page.
 */
#include "core/codepage.h"

#include "core/cp936.h"
#include "core/gb18030.h"
#include "core/utf8.h"

namespace morvane {

QByteArray toCodePage(const QString& text)
{
    QByteArray bytes;
    // This uses the default breaks, so U+2028 and U+2029 are encoded as characters and not turned
    // into "\r\n".
    appendCodePage(text, bytes);
    return bytes;
}

QString fromCodePage(const QByteArray& bytes)
{
    if constexpr (systemCodePageIsUtf8())
        return QString::fromUtf8(bytes);
    else
        return cp936::decode(bytes);
}

void appendCodePage(QStringView text, QByteArray& bytes, Breaks breaks)
{
    if constexpr (systemCodePageIsUtf8())
        utf8::append(text, bytes, breaks);
    else
        cp936::append(text, bytes, breaks);
}

qsizetype codePageLength(QStringView text, Breaks breaks)
{
    if constexpr (systemCodePageIsUtf8())
        return utf8::length(text, breaks);
    else
        return cp936::length(text, breaks);
}

QByteArray toGb18030(const QString& text)
{
    QByteArray bytes;
    gb18030::append(text, bytes, Breaks::AsCharacters);
    return bytes;
}

QString fromGb18030(const QByteArray& bytes)
{
    return gb18030::decode(bytes);
}

} // namespace morvane
