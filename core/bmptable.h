#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <vector>

namespace morvane {

// The bytes of every character of the Basic Multilingual Plane beyond ASCII in one code page,
// taken from its codec once and looked up from then on: the pane writes the whole script on
// every keystroke, and a codec is slow per character. The code pages kept here are GB18030 and
// code page 936 within it, whose sequences tell their own length: one byte for 0x80 and 0xFF,
// four when the second byte is a digit, else two.
class BmpTable
{
public:
    // Every character from U+0080 to U+FFFF but the surrogates, in order: what a codec is given
    // to make a table from.
    static QString everyCharacter();

    BmpTable() = default; // unusable
    // `encoded` is the codec's bytes for everyCharacter(). The table is unusable when they do not
    // split into one sequence per character.
    explicit BmpTable(const QByteArray& encoded);

    bool usable() const { return m_usable; }
    // Writes the character's bytes at `out`, returning the position after them. All four bytes
    // of the entry are copied whatever its length: the caller's buffer has room for that.
    char* put(char16_t c, char* out) const;
    int length(char16_t c) const { return m_entries[c].length; }
    QByteArrayView bytes(char16_t c) const;
    // Gives the character other bytes, at most four.
    void set(char16_t c, QByteArrayView bytes);

private:
    struct Entry
    {
        std::array<char, 4> bytes{};
        quint8 length = 0;
    };

    std::vector<Entry> m_entries = std::vector<Entry>(0x10000);
    bool m_usable = false;
};

} // namespace morvane
