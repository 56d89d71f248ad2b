#pragma once

// What a script file must hold for a document's text, worked out independently of the pane's
// own encoding: every block and line break as "\r\n", then the whole text encoded at once.

#include "core/codepage.h"

#include <QByteArray>
#include <QString>

namespace morvane::test {

inline QByteArray wholeScriptBytes(QString text)
{
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return toCodePage(text);
}

// Of a file's expected bytes, the form this system's files hold.
inline QByteArray systemBytes(const QByteArray& gb18030, const QByteArray& utf8)
{
    return systemCodePageIsUtf8() ? utf8 : gb18030;
}

} // namespace morvane::test
