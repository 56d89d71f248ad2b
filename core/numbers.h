#pragma once

#include <QString>

namespace morvane {

// Reads the leading decimal number of a text leniently, since the calculator takes whatever was
// typed into its boxes: full-width forms (what a Chinese input method types) folded to ASCII on the
// text's GBK bytes, leading white space skipped, exponent markers e, E, d and D; no number gives
// 0, and a number beyond the double range an infinity.
double textToNumber(const QString& text);

// Writes a double with 13 significant digits, switching to the exponent form with three
// exponent digits ("1e+020") below 1e-4 and from 1e13 on.
QString numberToText(double value);

// Rounds half away from zero, with a tolerance of 1e-12 that lifts 2.4999999999995 to 3.
double roundToWhole(double value);

} // namespace morvane
