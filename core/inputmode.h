#pragma once

#include <QChar>
#include <QString>

namespace morvane {

enum class InputMode {
    Normal,   // anything can be typed
    ReadOnly, // nothing can be typed; the text can still be selected and copied
    Integer,  // digits and "-"; the focus loss rewrites the text as a 32-bit whole number
    Decimal,  // digits, "-" and "."; the focus loss rewrites it as a 6-digit single-precision value
};

// Whether a typed printable character may enter a box in this mode. Control keys are not
// characters here: they always pass, and pastes are never filtered.
bool acceptsTypedCharacter(InputMode mode, QChar character);

// The text a box in this mode shows after it loses the focus. A result of exactly "0" becomes
// the empty text. Normal and read-only boxes keep their text.
QString focusLossRewrite(InputMode mode, const QString& text);

} // namespace morvane
