#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// Every file the program writes or reads holds GB18030 bytes: the same bytes as GBK for
// Chinese text, and nothing is lost for the characters GBK lacks.
QByteArray toCodePage(const QString& text);
QString fromCodePage(const QByteArray& bytes);

// A text document keeps its block and line breaks as U+2029 and U+2028; a script file has
// "\r\n" there.
enum class Breaks { AsCharacters, AsCrLf };

// Appends the text's bytes to `bytes`.
void appendCodePage(QStringView text, QByteArray& bytes, Breaks breaks = Breaks::AsCharacters);
// How many bytes appendCodePage would append, without making them.
qsizetype codePageLength(QStringView text, Breaks breaks = Breaks::AsCharacters);

} // namespace morvane
