#pragma once

#include "core/bmptable.h"
#include "core/codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// GB18030: the same bytes as GBK for Chinese text, four-byte forms for the characters GBK lacks.
// Each lone surrogate is written as one "?".
namespace morvane::gb18030 {

void append(QStringView text, QByteArray& bytes, Breaks breaks);
qsizetype length(QStringView text, Breaks breaks);
QString decode(QByteArrayView bytes);

// The bytes of each character of the plane, unusable where there is no GB18030 codec at all.
const BmpTable& table();
// The four bytes of a character beyond the plane, given as its surrogate pair.
QByteArray encodePair(QStringView pair);

} // namespace morvane::gb18030
