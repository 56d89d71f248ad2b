/*
 * Builds a VobSub pair in memory for tests. writeVobSub run-length encodes each picture into two
 * interlaced fields and adds a control block to make a subpicture unit. It cuts that into
 * 2048-byte program-stream packs on subpicture stream 0 and records the offset of each picture's
 * first pack. idxText then writes those offsets with the size and palette as index text for one
 * language, zh.
 */
#include "tests/plugins/vobsubwriter.h"

#include <algorithm>

namespace morvane::test {
namespace {

constexpr int packSize = 2048;

// Writes 4-bit values; a line ends on a byte boundary.
class Nibbles
{
public:
    // The first nibble opens a new byte in its high half; the second is ORed into the low half.
    // Values are masked to four bits, so callers pass shifted codes unmasked.
    void put(int value)
    {
        if (m_half)
            m_bytes.back() = char(m_bytes.back() | (value & 0xF));
        else
            m_bytes += char((value & 0xF) << 4);
        m_half = !m_half;
    }
    // The next put starts a new byte, and the low half of a half-filled byte stays zero.
    void alignToByte() { m_half = false; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    bool m_half = false;
};

// One run: 1-3 in one nibble, 4-15 in two, 16-63 in three, 64-255 in four; 0 runs to the end of
// the line.
void putRun(Nibbles& out, int length, int value)
{
    // The pixel value takes the low two bits. Length 5, value 1 gives code 21, written as nibbles
    // 1, 5. Length 20, value 2 gives code 82, written as 0, 5, 2. Length 0 falls to the last
    // branch and becomes four nibbles, with zeros in front of the value.
    const int code = length << 2 | value;
    if (length >= 1 && length <= 3) {
        out.put(code);
    } else if (length >= 4 && length <= 15) {
        out.put(code >> 4);
        out.put(code);
    } else if (length >= 16 && length <= 63) {
        out.put(code >> 8);
        out.put(code >> 4);
        out.put(code);
    } else {
        out.put(code >> 12);
        out.put(code >> 8);
        out.put(code >> 4);
        out.put(code);
    }
}

// The rows of one field: every second row from `first`.
QByteArray field(const VobSubPicture& picture, int first)
{
    Nibbles out;
    for (int y = first; y < picture.height; y += 2) {
        const std::uint8_t* row = picture.pixels.data() + size_t(y) * size_t(picture.width);
        int x = 0;
        while (x < picture.width) {
            int length = 1;
            // Runs stop at 255 so that their length fits the four-nibble form.
            while (x + length < picture.width && row[x + length] == row[x] && length < 255)
                ++length;
            // A run reaching the line's end is written as length 0, the end-of-line code, whatever
            // its true length.
            putRun(out, x + length == picture.width ? 0 : length, row[x]);
            x += length;
        }
        out.alignToByte();
    }
    return out.bytes();
}

void putBe16(QByteArray& bytes, int value)
{
    bytes += char(value >> 8);
    bytes += char(value);
}

QByteArray subpicture(const VobSubPicture& picture)
{
    const QByteArray top = field(picture, 0);
    const QByteArray bottom = field(picture, 1);
    // The two 16-bit words at the head of the unit come before the field data; all offsets count
    // from the unit's first byte.
    const int topOffset = 4;
    const int bottomOffset = topOffset + int(top.size());
    const int firstControl = bottomOffset + int(bottom.size());

    QByteArray control;
    putBe16(control, 0);   // shown at once
    putBe16(control, 0);   // where the next sequence starts, filled in below
    control += char(0x03); // colours, pixel values 3 2 1 0
    control += char(picture.paletteIndex[3] << 4 | picture.paletteIndex[2]);
    control += char(picture.paletteIndex[1] << 4 | picture.paletteIndex[0]);
    control += char(0x04); // contrast, the same order
    control += char(picture.contrast[3] << 4 | picture.contrast[2]);
    control += char(picture.contrast[1] << 4 | picture.contrast[0]);
    control += char(0x05); // area: x1, x2, y1, y2, inclusive, 12 bits each
    // Inclusive corners: x 100 with width 64 gives x2 163. The bytes are then 0x06, 0x40 and 0xA3,
    // packing two 12-bit values into three bytes.
    const int x2 = picture.x + picture.width - 1;
    const int y2 = picture.y + picture.height - 1;
    control += char(picture.x >> 4);
    control += char((picture.x & 0xF) << 4 | x2 >> 8);
    control += char(x2);
    control += char(picture.y >> 4);
    control += char((picture.y & 0xF) << 4 | y2 >> 8);
    control += char(y2);
    control += char(0x06); // where each field's lines start
    putBe16(control, topOffset);
    putBe16(control, bottomOffset);
    control += char(0x01); // start showing
    control += char(0xFF);
    // The first sequence ends here, so this is where the second begins; its offset is patched into
    // the first sequence's next-pointer.
    const int secondControl = firstControl + int(control.size());
    control[2] = char(secondControl >> 8);
    control[3] = char(secondControl);
    // The second sequence waits stopTicks before it stops the picture.
    putBe16(control, picture.stopTicks);
    putBe16(control, secondControl); // the last sequence points at itself
    control += char(0x02);           // stop showing
    control += char(0xFF);

    QByteArray bytes;
    // The unit's first word is its total size, and the second is the offset of the first control
    // sequence.
    putBe16(bytes, firstControl + int(control.size()));
    putBe16(bytes, firstControl);
    return bytes + top + bottom + control;
}

QByteArray packHeader()
{
    // MPEG-2 pack header: system clock 0, mux rate, no stuffing.
    return QByteArray::fromHex("000001ba4400040004010189c3f8");
}

// The packs of one subpicture, each padded to 2048 bytes.
QByteArray packs(const QByteArray& spu, int stream)
{
    QByteArray out;
    // 14 + 6 + 3 + 5 + 1 = 29 header bytes, which leaves 2019 bytes of payload a pack.
    constexpr int headerSize = 14 + 6 + 3 + 5 + 1; // pack, PES, its extension, PTS, stream id
    constexpr int room = packSize - headerSize;
    for (qsizetype at = 0; at < spu.size(); at += room) {
        const QByteArray chunk = spu.mid(at, room);
        QByteArray pes = QByteArray::fromHex("000001bd");
        // The PES length counts what follows it: three extension bytes, five PTS bytes, the
        // substream id and the chunk.
        putBe16(pes, 3 + 5 + 1 + int(chunk.size()));
        pes += QByteArray::fromHex("8180052100010001"); // PTS only: 0
        // Substream 0x20 plus the stream number, which readSubpicture's stream argument selects.
        pes += char(0x20 + stream);
        QByteArray pack = packHeader() + pes + chunk;
        const int left = packSize - int(pack.size());
        // A padding packet needs six header bytes; a shorter gap is filled with 0xFF bytes alone.
        if (left >= 6) {
            pack += QByteArray::fromHex("000001be");
            putBe16(pack, left - 6);
            pack += QByteArray(left - 6, char(0xFF));
        } else {
            pack += QByteArray(left, char(0xFF));
        }
        out += pack;
    }
    return out;
}

} // namespace

qint64 stopMs(int stopTicks)
{
    // A tick is 1024/90 ms, truncated: 176 ticks give 2002 ms.
    return qint64(stopTicks) * 1024 / 90;
}

VobSubPicture filledRectangle(qint64 timeMs, int x, int y, int width, int height,
                              std::uint8_t paletteIndex, int stopTicks)
{
    VobSubPicture picture;
    picture.timeMs = timeMs;
    picture.x = x;
    picture.y = y;
    picture.width = width;
    picture.height = height;
    // Every pixel has value 1, which maps to the given palette index at contrast 15. The other
    // three values map to index 0 and contrast 0.
    picture.pixels.assign(size_t(width) * size_t(height), 1);
    picture.paletteIndex = {0, paletteIndex, 0, 0};
    picture.contrast = {0, 15, 0, 0};
    picture.stopTicks = stopTicks;
    return picture;
}

QByteArray idxText(int width, int height, const std::array<std::uint32_t, 16>& palette,
                   const std::vector<std::pair<qint64, qint64>>& timesAndPositions)
{
    QByteArray idx("# VobSub index file, v7 (do not modify this line!)\r\n");
    idx += "size: " + QByteArray::number(width) + 'x' + QByteArray::number(height) + "\r\n";
    idx += "org: 0, 0\r\npalette: ";
    for (size_t i = 0; i < palette.size(); ++i)
        idx += (i ? ", " : "") + QByteArray::number(palette[i], 16).rightJustified(6, '0');
    idx += "\r\n\r\nlangidx: 0\r\nid: zh, index: 0\r\n";
    for (const auto& [ms, position] : timesAndPositions) {
        const auto two = [](qint64 v) { return QByteArray::number(v).rightJustified(2, '0'); };
        // Times are written as hh:mm:ss:mmm, so 5000 ms is 00:00:05:000, and positions as nine hex
        // digits.
        idx += "timestamp: " + two(ms / 3600000) + ':' + two(ms / 60000 % 60) + ':' +
               two(ms / 1000 % 60) + ':' + QByteArray::number(ms % 1000).rightJustified(3, '0') +
               ", filepos: " + QByteArray::number(position, 16).rightJustified(9, '0') + "\r\n";
    }
    return idx;
}

VobSubPair writeVobSub(int width, int height, const std::array<std::uint32_t, 16>& palette,
                       const std::vector<VobSubPicture>& pictures)
{
    VobSubPair pair;
    std::vector<std::pair<qint64, qint64>> placed;
    for (const VobSubPicture& picture : pictures) {
        // The sub's size before appending is where this picture's first pack starts, always a
        // multiple of 2048.
        placed.emplace_back(picture.timeMs, pair.sub.size());
        pair.sub += packs(subpicture(picture), 0);
    }
    pair.idx = idxText(width, height, palette, placed);
    return pair;
}

} // namespace morvane::test
