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

// Of a file's expected bytes, the form this system's files hold: code page 936, with GB18030's
// four-byte forms for what it lacks, on Windows; UTF-8 elsewhere. Told by the platform alone,
// never by the code under test, so that a wrong code page fails.
inline QByteArray systemBytes([[maybe_unused]] const QByteArray& windows,
                              [[maybe_unused]] const QByteArray& utf8)
{
#if defined(Q_OS_WIN)
    return windows;
#else
    return utf8;
#endif
}

} // namespace morvane::test
