#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// Every file the program writes or reads holds GB18030 bytes: the same bytes as GBK for
// Chinese text, and nothing is lost for the characters GBK lacks.
QByteArray toCodePage(const QString& text);
QString fromCodePage(const QByteArray& bytes);

} // namespace morvane
