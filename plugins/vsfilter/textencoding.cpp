/*
 * Turns a text subtitle file's raw bytes into UTF-8. detectEncoding chooses how to read them:
 * first by a byte-order mark, then by a strict UTF-8 check, then by the script's charset. toUtf8
 * drops the mark, decodes with the chosen encoding, removes any further leading marks and cuts the
 * result at the first NUL. GB18030 decoding comes from the core module, while Big5 and UTF-16 use
 * Qt's decoders.
 */
#include "plugins/vsfilter/textencoding.h"

#include "core/gb18030.h"

#include <QString>
#include <QStringDecoder>

namespace morvane::vsfilter {
namespace {

constexpr char utf8Bom[] = "\xEF\xBB\xBF";
constexpr char utf16LEBom[] = "\xFF\xFE";
constexpr char utf16BEBom[] = "\xFE\xFF";

bool startsWith(QByteArrayView bytes, const char* mark)
{
    return bytes.startsWith(QByteArrayView(mark));
}

qsizetype bomLength(QByteArrayView bytes)
{
    // bomLength tests the same marks in the same order as detectEncoding, so the bytes it drops
    // match the encoding that was chosen.
    if (startsWith(bytes, utf8Bom))
        return 3;
    if (startsWith(bytes, utf16LEBom) || startsWith(bytes, utf16BEBom))
        return 2;
    return 0;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        const unsigned char first = *at++;
        if (first < 0x80)
            continue;
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // The lead bytes 0xC0 and 0xC1 can only start overlong forms, so two-byte leads begin at
        // 0xC2.
        if (first >= 0xC2 && first <= 0xDF) {
            more = 1;
        } else if (first >= 0xE0 && first <= 0xEF) {
            more = 2;
            // The second byte's range does the strict checks. After 0xE0 it must be at least 0xA0
            // (no overlong forms), and after 0xED at most 0x9F (no surrogates). After 0xF0 it must
            // be at least 0x90, and after 0xF4 at most 0x8F (nothing past U+10FFFF).
            low = first == 0xE0 ? 0xA0 : 0x80;
            high = first == 0xED ? 0x9F : 0xBF;
        } else if (first >= 0xF0 && first <= 0xF4) {
            more = 3;
            low = first == 0xF0 ? 0x90 : 0x80;
            high = first == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // This also catches a sequence that the end of the data cuts off.
        if (end - at < more || *at < low || *at > high)
            return false;
        ++at;
        // The later continuation bytes need only the 10xxxxxx pattern.
        for (int i = 1; i < more; ++i, ++at)
            if ((*at & 0xC0) != 0x80)
                return false;
    }
    return true;
}

QString decodeUtf16(QByteArrayView bytes, QStringConverter::Encoding encoding)
{
    // Stateless: each call decodes on its own, with nothing carried over from an earlier one.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // An odd last byte is half a character: dropped rather than guessed at.
    return decoder.decode(bytes.first(bytes.size() & ~qsizetype(1)));
}

QString decodeBig5(QByteArrayView bytes)
{
    // Windows reads charset 136 as code page 950, Big5 with its own additions.
    QStringDecoder decoder("windows-950", QStringConverter::Flag::Stateless);
    // Falls back to plain Big5 when this build of Qt has no decoder under the Windows name.
    if (!decoder.isValid())
        decoder = QStringDecoder("Big5", QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

QString decode(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case TextEncoding::Utf16LE:
        return decodeUtf16(bytes, QStringConverter::Utf16LE);
    case TextEncoding::Utf16BE:
        return decodeUtf16(bytes, QStringConverter::Utf16BE);
    case TextEncoding::Big5:
        return decodeBig5(bytes);
    case TextEncoding::Gb18030:
        // GB18030 leaves the switch and is decoded below, as is any value outside the enum.
        break;
    }
    return gb18030::decode(bytes);
}

} // namespace

TextEncoding detectEncoding(QByteArrayView bytes, int charset)
{
    if (startsWith(bytes, utf8Bom))
        return TextEncoding::Utf8;
    if (startsWith(bytes, utf16LEBom))
        return TextEncoding::Utf16LE;
    if (startsWith(bytes, utf16BEBom))
        return TextEncoding::Utf16BE;
    // Plain ASCII and empty data pass this check, so they are read as UTF-8 whatever the charset.
    if (isValidUtf8(bytes))
        return TextEncoding::Utf8;
    // Every charset but 136, including 134 and 0, reads as GB18030.
    return charset == charsetBig5 ? TextEncoding::Big5 : TextEncoding::Gb18030;
}

QByteArray toUtf8(QByteArrayView bytes, int charset)
{
    const TextEncoding encoding = detectEncoding(bytes, charset);
    QString text = decode(bytes.sliced(bomLength(bytes)), encoding);
    // A mark written twice is still no text: none is handed on.
    qsizetype marks = 0;
    // Counts every mark at the start, so two marks in a row leave no U+FEFF in the result.
    while (marks < text.size() && text[marks] == QChar::ByteOrderMark)
        ++marks;
    QByteArray utf8 = text.sliced(marks).toUtf8();
    // Since U+0000 is a single zero byte in UTF-8, this finds the first NUL character whatever
    // encoding the text came in.
    const qsizetype nul = utf8.indexOf('\0');
    if (nul >= 0)
        utf8.truncate(nul);
    return utf8;
}

} // namespace morvane::vsfilter
