#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace morvane::vsfilter {

// How a subtitle file's bytes are read. Chinese subtitles come as GBK, UTF-16 with a byte-order
// mark or UTF-8, and their files say nothing else about it.
enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Gb18030, Big5 };

// The Windows charset numbers that scripts pass to TextSub and that change how a file without
// a byte-order mark is read.
inline constexpr int charsetGb2312 = 134;
inline constexpr int charsetBig5 = 136;

// A byte-order mark decides first; then bytes that are valid UTF-8 are UTF-8 (text in GB2312 or
// Big5 is next to never valid UTF-8, so a charset given out of habit does not garble a UTF-8
// file); then the charset's code page, Big5 for 136, and GB18030, the superset of GB2312 and
// GBK, for everything else.
TextEncoding detectEncoding(QByteArrayView bytes, int charset);

// The text as UTF-8 without its byte-order mark. Bytes that do not decode become U+FFFD, and a
// NUL ends the text, as it would for a reader of C strings.
QByteArray toUtf8(QByteArrayView bytes, int charset);

} // namespace morvane::vsfilter
