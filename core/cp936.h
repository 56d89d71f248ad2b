#pragma once

#include "core/codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

// Code page 936, the system code page of a Chinese Windows, in which AviSynth reads a script and
// the file system takes its paths: every character it has in its own bytes ("€" as the single
// byte 0x80), and GB18030's four-byte forms for the characters it lacks, which no reading of 936
// mistakes for others. Reading agrees: 936's sequences as 936 has them, four-byte forms as
// GB18030.
//
// Where 936 lacks a character for which GB18030 has two bytes of its own (81 of them: U+1E3F "ḿ",
// U+01F9 "ǹ", U+303E, U+2FF0 to U+2FFB, and the radicals and rare characters at FE50 to FE9F),
// those two bytes are written all the same: 936 reads them as the private-use character that
// fonts made for GBK draw as that same character, and reading here does too. Each lone surrogate
// is written as one "?".
namespace morvane::cp936 {

void append(QStringView text, QByteArray& bytes, Breaks breaks);
qsizetype length(QStringView text, Breaks breaks);
QString decode(QByteArrayView bytes);

// Whether this system has a codec for code page 936; without one, the functions above write and
// read GB18030.
bool available();

} // namespace morvane::cp936
