#pragma once

#include "core/codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// GB18030: the same bytes as GBK for Chinese text, four-byte forms for the characters GBK lacks.
// Each lone surrogate is written as one "?".
namespace morvane::gb18030 {

void append(QStringView text, QByteArray& bytes, Breaks breaks);
qsizetype length(QStringView text, Breaks breaks);
QString decode(const QByteArray& bytes);

} // namespace morvane::gb18030
