#pragma once

#include "core/bmptable.h"
#include "core/codepage.h"

#include <QByteArray>
#include <QStringView>

namespace morvane {

// A code page written through a BmpTable: ASCII as it is, each character of the plane from the
// table, pairs through the codec, each lone surrogate as one "?".
struct TableCodec
{
    // Made on first use, so that a text of ASCII alone never pays for it.
    const BmpTable& (*table)();
    // The bytes of a surrogate pair: the character beyond the plane.
    QByteArray (*encodePair)(QStringView pair);
    // Where the table is unusable, the rest of the text is written by this instead.
    void (*appendWithoutTable)(QStringView text, QByteArray& bytes, Breaks breaks);
};

void appendWith(const TableCodec& codec, QStringView text, QByteArray& bytes, Breaks breaks);
qsizetype lengthWith(const TableCodec& codec, QStringView text, Breaks breaks);

} // namespace morvane
