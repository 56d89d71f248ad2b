/*
 * Walks an MPEG program stream from a byte position and gathers one subpicture. It steps over pack
 * headers and whole packets by their stated lengths, and appends the payload of each private
 * stream 1 packet whose first payload byte names the wanted subpicture stream. The first two
 * gathered bytes give the subpicture's full size, and the walk ends once that many bytes are in.
 * The helpers read big-endian fields, measure pack headers and find where a packet's payload
 * begins. Every failure returns a message, which tells a file that is cut short from one that is
 * damaged.
 */
#include "plugins/vsfilter/programstream.h"

namespace morvane::vsfilter {
namespace {

constexpr int packHeaderCode = 0xBA;
constexpr int endCode = 0xB9;
constexpr int privateStream1 = 0xBD;
constexpr int firstSubpictureStream = 0x20;
// A subpicture's packets lie close together; a search that goes on past this has lost its way.
constexpr qint64 longestSearch = 4 * 1024 * 1024;

int byteAt(QByteArrayView bytes, qint64 at)
{
    // Goes through unsigned char so that bytes from 0x80 up come out as 128 to 255, never
    // negative.
    return static_cast<unsigned char>(bytes[at]);
}

int be16(QByteArrayView bytes, qint64 at)
{
    // Big-endian: the bytes 0x01 0x2C give 300.
    return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

// The length of the pack header at `at`, 0 when it is neither MPEG-1's nor MPEG-2's.
qint64 packHeaderLength(QByteArrayView sub, qint64 at)
{
    if (at + 14 > sub.size())
        return 0;
    const int marker = byteAt(sub, at + 4);
    // MPEG-2 pack header: ten fixed bytes after the start code, then as many stuffing bytes as the
    // low three bits of byte 13 say. With those bits at 3 the header is 17 bytes long.
    if ((marker & 0xC0) == 0x40)
        return 14 + (byteAt(sub, at + 13) & 7);
    // MPEG-1 pack headers have a fixed length.
    if ((marker & 0xF0) == 0x20)
        return 12;
    return 0;
}

// Where the payload of the packet whose header ends at `end` starts, -1 when the header is
// damaged. MPEG-2 headers say their length; MPEG-1 ones are read field by field.
qint64 payloadStart(QByteArrayView sub, qint64 at, qint64 end)
{
    qint64 p = at + 6;
    // MPEG-2 packet header: byte at + 8 counts the header bytes that follow it, so the payload
    // starts at at + 9 plus that count. The header is damaged if those first bytes already run
    // past `end`.
    if (p < end && (byteAt(sub, p) & 0xC0) == 0x80)
        return p + 3 <= end ? p + 3 + byteAt(sub, p + 2) : -1;
    // MPEG-1: stuffing bytes, then an optional two-byte field marked by 01 in its top bits, then a
    // field whose flags give its length: 5 bytes, 10 bytes, or 1 when it carries no time stamp.
    while (p < end && byteAt(sub, p) == 0xFF)
        ++p;
    if (p < end && (byteAt(sub, p) & 0xC0) == 0x40)
        p += 2;
    if (p >= end)
        return -1;
    const int flags = byteAt(sub, p) & 0xF0;
    return flags == 0x20 ? p + 5 : flags == 0x30 ? p + 10 : p + 1;
}

QString cutShort()
{
    return QStringLiteral("the .sub ends inside a subtitle picture");
}

QString damagedAt(qint64 at)
{
    return QStringLiteral("the .sub is damaged at byte %1").arg(at);
}

} // namespace

QString readSubpicture(QByteArrayView sub, qint64 position, int stream, QByteArray& subpicture)
{
    subpicture.clear();
    qint64 size = -1;
    // `size` stays -1 until two payload bytes have been gathered. The loop ends only once that
    // many bytes are in.
    for (qint64 at = position; size < 0 || subpicture.size() < size;) {
        // Checked first, so a run of packets of other streams stops the search after 4 MiB instead
        // of walking the whole file.
        if (at - position > longestSearch)
            return QStringLiteral("the .sub holds no subtitle picture at byte %1").arg(position);
        if (at < 0 || at + 4 > sub.size())
            return cutShort();
        // Every pack and packet must begin with the prefix 00 00 01.
        if (be16(sub, at) != 0 || byteAt(sub, at + 2) != 1)
            return damagedAt(at);
        const int code = byteAt(sub, at + 3);
        if (code == endCode)
            return cutShort();
        if (code == packHeaderCode) {
            const qint64 length = packHeaderLength(sub, at);
            // A pack header that does not fit in the file counts as cut short; any other unknown
            // marker counts as damage.
            if (length == 0)
                return at + 14 > sub.size() ? cutShort() : damagedAt(at);
            at += length;
            continue;
        }
        // Only codes above the end code open a packet here. A lower one means the walk has left
        // the packet boundaries.
        if (code < endCode)
            return damagedAt(at);
        if (at + 6 > sub.size())
            return cutShort();
        // The 16-bit length counts the bytes after itself: a length of 2042 ends the packet at at
        // + 2048.
        const qint64 end = at + 6 + be16(sub, at + 4);
        if (end > sub.size())
            return cutShort();
        if (code == privateStream1) {
            const qint64 payload = payloadStart(sub, at, end);
            if (payload < 0 || payload >= end)
                return damagedAt(at);
            // The first payload byte is the substream number, 0x20 + stream, so stream 1 is 0x21.
            // That byte is not copied into the subpicture.
            if (byteAt(sub, payload) == firstSubpictureStream + stream) {
                subpicture.append(sub.sliced(payload + 1, end - payload - 1));
                // The size is read only once, as soon as two bytes are in. A size below 4 is
                // treated as damage.
                if (size < 0 && subpicture.size() >= 2) {
                    size = be16(subpicture, 0);
                    if (size < 4)
                        return damagedAt(at);
                }
            }
        }
        at = end;
    }
    // The last packet may carry bytes past the stated size; they are cut off here.
    subpicture.truncate(size);
    return {};
}

} // namespace morvane::vsfilter
