#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace morvane {

// The code page of every text file the program writes: the preview script, scripts saved
// elsewhere, the settings file. AviSynth hands the paths in a script to the file system as they
// are, so a script must be in the code page the system names its files in: on Windows code page
// 936, a Chinese Windows' own, with GB18030's four-byte forms for the characters 936 lacks so
// that nothing is lost (core/cp936.h); UTF-8 on Linux and macOS. In either, each lone surrogate
// is written as one "?".
constexpr bool systemCodePageIsUtf8()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

QByteArray toCodePage(const QString& text);
QString fromCodePage(const QByteArray& bytes);

// A text document keeps its block and line breaks as U+2029 and U+2028; a script file has
// "\r\n" there.
enum class Breaks { AsCharacters, AsCrLf };

// Appends the text's bytes to `bytes`.
void appendCodePage(QStringView text, QByteArray& bytes, Breaks breaks = Breaks::AsCharacters);
// How many bytes appendCodePage would append, without making them.
qsizetype codePageLength(QStringView text, Breaks breaks = Breaks::AsCharacters);

// GB18030 whatever the system's code page: reading numbers folds full-width forms on these bytes,
// and settings files written by earlier versions hold them.
QByteArray toGb18030(const QString& text);
QString fromGb18030(const QByteArray& bytes);

} // namespace morvane
