#pragma once

#include "core/codepage.h"

#include <QByteArray>
#include <QStringView>

// UTF-8, each lone surrogate written as one "?" as GB18030 has it.
namespace morvane::utf8 {

void append(QStringView text, QByteArray& bytes, Breaks breaks);
qsizetype length(QStringView text, Breaks breaks);

} // namespace morvane::utf8
