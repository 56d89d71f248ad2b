/*
 * Builds a lookup from each character above ASCII in the Basic Multilingual Plane to its bytes in
 * a multibyte code page, splitting one codec pass over everyCharacter() into per-character
 * sequences, and then writes text by copying those bytes. The constructor walks the same order as
 * everyCharacter(), from U+0080 up and skipping surrogates, because it matches bytes to characters
 * by position alone.
 */
#include "core/bmptable.h"

#include <algorithm>
#include <cstring>

namespace morvane {
namespace {

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

int sequenceLength(quint8 first, quint8 second)
{
    // Lead bytes below 0x81, and 0xFF, stand alone; otherwise a digit in second place means four
    // bytes. For example, 0x81 0x30 gives 4 and 0x81 0x40 gives 2.
    if (first < 0x81 || first == 0xFF)
        return 1;
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
}

} // namespace

QString BmpTable::everyCharacter()
{
    QString all;
    all.reserve(0x10000);
    for (char32_t c = 0x80; c <= 0xFFFF; ++c)
        if (!isSurrogate(c))
            all += QChar(char16_t(c));
    return all;
}

BmpTable::BmpTable(const QByteArray& encoded)
{
    qsizetype at = 0;
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
        if (isSurrogate(c))
            continue;
        const qsizetype left = encoded.size() - at;
        const auto first = quint8(left > 0 ? encoded[at] : 0);
        const auto second = quint8(left > 1 ? encoded[at + 1] : 0);
        const int length = sequenceLength(first, second);
        // A sequence cut short at the end stops the walk and leaves the table unusable, with the
        // entries filled so far kept.
        if (left < length)
            return;
        Entry& e = m_entries[c];
        std::copy_n(encoded.constData() + at, length, e.bytes.data());
        e.length = quint8(length);
        at += length;
    }
    // Only bytes used up exactly make the table usable; leftover bytes mean the codec wrote more
    // than one sequence for some character.
    m_usable = at == encoded.size();
}

char* BmpTable::put(char16_t c, char* out) const
{
    const Entry& e = m_entries[c];
    std::memcpy(out, e.bytes.data(), 4);
    return out + e.length;
}

void BmpTable::set(char16_t c, QByteArrayView bytes)
{
    Entry& e = m_entries[c];
    e.length = quint8(std::min<qsizetype>(bytes.size(), e.bytes.size()));
    std::copy_n(bytes.data(), e.length, e.bytes.data());
}

QByteArrayView BmpTable::bytes(char16_t c) const
{
    const Entry& e = m_entries[c];
    return QByteArrayView(e.bytes.data(), e.length);
}

} // namespace morvane
