#pragma once

#include <QChar>
#include <QStringView>

// Walking UTF-16 text for the encoders. Scripts are mostly ASCII, which every code page the
// program writes keeps as it is: runs of it are passed over eight characters at a time where the
// processor has SSE2.
namespace morvane::textscan {

qsizetype countNonAscii(QStringView text);

// Moves `in` past the ASCII characters from there on.
void skipAscii(const char16_t*& in, const char16_t* end);

// Copies the ASCII characters from `in` on as bytes, stopping at the first other character.
void copyAscii(const char16_t*& in, const char16_t* end, char*& out);

inline bool isBreak(char16_t c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

inline bool isPair(const char16_t* in, const char16_t* end)
{
    return QChar::isHighSurrogate(*in) && in + 1 != end && QChar::isLowSurrogate(in[1]);
}

} // namespace morvane::textscan
