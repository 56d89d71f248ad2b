/*
 * Builds a DGIndex project text from MPEG-2 files so tests can compare it against a real index.
 * The files are joined into one buffer and the stream type is guessed from its start. The video
 * elementary bytes are then extracted, each tagged with the position its data line should point
 * to. A start-code scan of those bytes turns sequence, GOP, picture and extension headers into
 * groups of pictures. The header and one line per group are written, along with counts tests can
 * check. An unreadable file or a stream with no GOP gives an empty Index.
 */
#include "tests/plugins/dgdecode/d2vwriter.h"

#include <QFile>
#include <algorithm>

namespace morvane::test::d2v {

namespace {

struct Picture
{
    // temporal_reference. Sorting by it puts the pictures in display order.
    int reference = 0;
    // picture_coding_type: 1 for I, 2 for P, 3 for B.
    int type = 0;
    bool topFirst = false;
    bool repeat = false;
    bool progressive = false;
};

struct Group
{
    qint64 start = 0; // over all files: the pack holding the sequence (or group) header
    bool closed = false;
    QList<Picture> pictures; // coded order
};

// The video payload, with where each byte's data line would point: the pack (program stream),
// the transport packet that began its PES packet (transport stream), or the byte itself
// (elementary stream).
struct Payload
{
    QByteArray bytes;
    QList<qint64> packOf; // per byte
};

// Reads the byte as unsigned, 0 to 255, so that shifting it cannot sign-extend.
int u8(const QByteArray& b, qint64 i)
{
    return static_cast<unsigned char>(b[i]);
}

// Copies bytes [begin, end) and tags each one with `unit`. An empty or reversed range adds
// nothing.
void append(Payload& out, const QByteArray& from, qint64 begin, qint64 end, qint64 unit)
{
    for (qint64 j = begin; j < end; ++j) {
        out.bytes.append(from[j]);
        out.packOf.append(unit);
    }
}

Payload programPayload(const QByteArray& ps)
{
    Payload out;
    qint64 pack = 0;
    qint64 i = 0;
    // Six bytes are needed for a start code plus the PES length.
    while (i + 6 <= ps.size()) {
        if (u8(ps, i) != 0 || u8(ps, i + 1) != 0 || u8(ps, i + 2) != 1) {
            ++i;
            continue;
        }
        const int id = u8(ps, i + 3);
        if (id == 0xba) { // MPEG-2 pack header: 14 bytes and its stuffing
            pack = i;
            // The low three bits of byte 13 give the stuffing count. For example, 0xF9 means 1
            // stuffing byte, so 15 bytes are skipped.
            i += 14 + (u8(ps, i + 13) & 7);
            continue;
        }
        if (id == 0xb9) {
            i += 4;
            continue;
        }
        const qint64 length = (u8(ps, i + 4) << 8) | u8(ps, i + 5);
        // Only stream 0xe0 is kept. Its data starts after the 9 fixed header bytes plus the
        // header-data length in byte 8, and a truncated last packet is clipped to the buffer.
        if (id == 0xe0 && i + 9 <= ps.size())
            append(out, ps, i + 9 + u8(ps, i + 8), std::min<qint64>(i + 6 + length, ps.size()),
                   pack);
        // Other packets, such as audio and padding, are skipped by their PES length.
        i += 6 + length;
    }
    return out;
}

constexpr qint64 tsPacket = 188;

// Transport packets: 188 bytes from the sync byte 0x47, or 192 with a 4-byte time stamp before
// it (.m2ts). 0 when neither.
int packetSizeOf(const QByteArray& all)
{
    // The sync byte sits at offset 0 in 188-byte packets and at offset 4 in 192-byte ones. Three
    // consecutive sync bytes are required, so input shorter than three packets reads as
    // elementary.
    for (const int size : {188, 192}) {
        const qint64 sync = size - tsPacket;
        if (all.size() >= 3 * size && u8(all, sync) == 0x47 && u8(all, sync + size) == 0x47 &&
            u8(all, sync + 2 * size) == 0x47)
            return size;
    }
    return 0;
}

// The video is the PID asked for, else the first whose PES packets carry a video stream. A PES
// packet's payload follows its header in the transport packet that starts it
// (payload_unit_start) and goes on in the same PID's later packets. A packet's position is its
// first byte, the time stamp's in a 192-byte one.
Payload transportPayload(const QByteArray& ts, int size, const Stream& stream, int* videoPid)
{
    Payload out;
    int pid = stream.pid;
    qint64 pesStart = -1;
    for (qint64 at = 0; at + size <= ts.size(); at += size) {
        const qint64 sync = at + size - tsPacket;
        // A lost sync byte discards the whole payload.
        if (u8(ts, sync) != 0x47)
            return {};
        const bool unitStart = (u8(ts, sync + 1) & 0x40) != 0;
        const int packetPid = ((u8(ts, sync + 1) & 0x1f) << 8) | u8(ts, sync + 2);
        // Bit 0 means a payload is present and bit 1 an adaptation field. For example, with
        // control 3 and an adaptation length of 7, the payload starts at sync+12.
        const int control = (u8(ts, sync + 3) >> 4) & 3;
        if (!(control & 1))
            continue; // no payload
        const qint64 payload = sync + 4 + (control & 2 ? 1 + u8(ts, sync + 4) : 0);
        const qint64 end = at + size;
        if (payload >= end)
            continue;
        // The first packet to start a video PES (stream id 0xe0 to 0xef) fixes the PID when none
        // was asked for.
        if (unitStart && payload + 9 <= end && u8(ts, payload) == 0 && u8(ts, payload + 1) == 0 &&
            u8(ts, payload + 2) == 1 && (u8(ts, payload + 3) & 0xf0) == 0xe0 &&
            (pid < 0 || pid == packetPid)) {
            pid = packetPid;
            // stream.atPesHeader makes lines point at the PES header itself rather than at the
            // packet's first byte.
            pesStart = stream.atPesHeader ? payload : at;
            // std::min stops a PES header that runs past the packet from giving a negative range.
            append(out, ts, std::min(end, payload + 9 + u8(ts, payload + 8)), end, pesStart);
        } else if (packetPid == pid && pesStart >= 0 && !unitStart) {
            append(out, ts, payload, end, pesStart);
        }
    }
    *videoPid = pid;
    return out;
}

Payload elementaryPayload(const QByteArray& es)
{
    // In an elementary stream, each byte points to itself.
    Payload out{es, {}};
    out.packOf.reserve(es.size());
    for (qint64 i = 0; i < es.size(); ++i)
        out.packOf.append(i);
    return out;
}

// As an indexer tells them apart: a pack start code, transport packets' sync bytes, else bare
// video.
int streamTypeOf(const QByteArray& all)
{
    // Returns 1 for program, 2 for transport and 0 for elementary; the number is written out as
    // Stream_Type.
    if (all.startsWith(QByteArray("\x00\x00\x01\xba", 4)))
        return 1;
    return packetSizeOf(all) ? 2 : 0;
}

QByteArray flagsOf(const Group& group)
{
    QList<Picture> shown = group.pictures;
    std::sort(shown.begin(), shown.end(),
              [](const Picture& a, const Picture& b) { return a.reference < b.reference; });
    // The reference of the first picture in coded order; B pictures shown before it depend on the
    // previous group when this one is open.
    const int first = group.pictures.isEmpty() ? 0 : group.pictures.first().reference;
    QByteArray line;
    for (const Picture& p : shown) {
        const bool leansBack = !group.closed && p.type == 3 && p.reference < first;
        const int flags = (leansBack ? 0 : 0x80) | (p.progressive ? 0x40 : 0) | (p.type << 4) |
                          (p.topFirst ? 2 : 0) | (p.repeat ? 1 : 0);
        line += ' ' + QByteArray::number(flags, 16).rightJustified(2, '0');
    }
    return line;
}

} // namespace

Index index(const Stream& stream)
{
    QByteArray all;
    QList<qint64> starts;
    // starts records where each file begins in `all`.
    for (const QString& name : stream.files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        starts << all.size();
        all += file.readAll();
    }
    Index result;
    result.streamType = streamTypeOf(all);
    int videoPid = -1;
    const Payload video = result.streamType == 1 ? programPayload(all)
                          : result.streamType == 2
                              ? transportPayload(all, packetSizeOf(all), stream, &videoPid)
                              : elementaryPayload(all);
    const QByteArray& es = video.bytes;
    QList<Group> groups;
    int rateCode = 0;
    bool progressiveSequence = true;
    qint64 sequenceAt = -1;
    // Keeping i+8 below the size makes every byte read below, up to b+4, exist.
    for (qint64 i = 0; i + 8 < es.size(); ++i) {
        if (u8(es, i) != 0 || u8(es, i + 1) != 0 || u8(es, i + 2) != 1)
            continue;
        const int code = u8(es, i + 3);
        const qint64 b = i + 4;
        if (code == 0xb3) {
            // Reads the 12-bit sizes. For example, bytes 2D 01 E0 give a width of 720 and a height
            // of 480.
            result.width = (u8(es, b) << 4) | (u8(es, b + 1) >> 4);
            result.height = ((u8(es, b + 1) & 15) << 8) | u8(es, b + 2);
            rateCode = u8(es, b + 3) & 15;
            sequenceAt = i;
        } else if (code == 0xb5 && (u8(es, b) >> 4) == 1) {
            progressiveSequence = (u8(es, b + 1) & 0x08) != 0;
        } else if (code == 0xb8) {
            Group group;
            // A group points to the sequence header before it when one came since the last GOP,
            // otherwise to the GOP header. Resetting sequenceAt stops a later GOP from reusing
            // that header's position.
            group.start = video.packOf[sequenceAt >= 0 ? sequenceAt : i];
            group.closed = (u8(es, b + 3) & 0x40) != 0;
            groups << group;
            sequenceAt = -1;
        } else if (code == 0x00 && !groups.isEmpty()) {
            Picture p;
            p.reference = (u8(es, b) << 2) | (u8(es, b + 1) >> 6);
            p.type = (u8(es, b + 1) >> 3) & 7;
            groups.last().pictures << p;
        } else if (code == 0xb5 && (u8(es, b) >> 4) == 8 && !groups.isEmpty() &&
                   !groups.last().pictures.isEmpty()) {
            Picture& p = groups.last().pictures.last();
            p.topFirst = (u8(es, b + 3) & 0x80) != 0;
            p.repeat = (u8(es, b + 3) & 0x02) != 0;
            p.progressive = (u8(es, b + 4) & 0x80) != 0;
        }
    }
    if (groups.isEmpty())
        return {};

    // Indexed by frame_rate_code. Code 0 and codes above 8 give an empty rate.
    static const char* rates[] = {"",
                                  "23976 (24000/1001)",
                                  "24000 (24/1)",
                                  "25000 (25/1)",
                                  "29970 (30000/1001)",
                                  "30000 (30/1)",
                                  "50000 (50/1)",
                                  "59940 (60000/1001)",
                                  "60000 (60/1)"};
    QByteArray text = "DGIndexProjectFile16\r\n" + QByteArray::number(stream.files.size()) + "\r\n";
    // stream.names, when given, replaces the file paths in the text, while the files are still
    // read from stream.files.
    const QStringList& names = stream.names.isEmpty() ? stream.files : stream.names;
    for (const QString& name : names)
        text += name.toUtf8() + "\r\n";
    text += "\r\nStream_Type=" + QByteArray::number(result.streamType) + "\r\n";
    // Video, audio (none here) and clock reference PIDs, in hex; the clock is said to ride with
    // the video, as ffmpeg muxes a single one (the plug-in reads only the video's).
    if (result.streamType == 2)
        text += "MPEG2_Transport_PID=" + QByteArray::number(videoPid, 16) + ",0," +
                QByteArray::number(videoPid, 16) +
                "\r\nTransport_Packet_Size=" + QByteArray::number(packetSizeOf(all)) + "\r\n";
    text += "MPEG_Type=2\r\n"
            "iDCT_Algorithm=6 (1:MMX 2:SSEMMX 3:SSE2MMX 4:FPU 5:REF 6:SKALSSE 7:SIMPLE)\r\n"
            "YUVRGB_Scale=1 (0:TVScale 1:PCScale)\r\n"
            "Luminance_Filter=0,0 (Gamma, Offset)\r\n"
            "Clipping=" +
            stream.clipping.toUtf8() +
            " (ClipLeft, ClipRight, ClipTop, ClipBottom)\r\n"
            "Aspect_Ratio=4:3\r\n"
            "Picture_Size=" +
            QByteArray::number(result.width) + 'x' + QByteArray::number(result.height) +
            "\r\nField_Operation=" + QByteArray::number(stream.fieldOperation) +
            " (0:None 1:ForcedFilm 2:RawFrames)\r\nFrame_Rate=" +
            (stream.frameRate.isEmpty() ? QByteArray(rates[rateCode > 8 ? 0 : rateCode])
                                        : stream.frameRate.toUtf8()) +
            "\r\nLocation=0,0," + QByteArray::number(stream.files.size() - 1) + ",0\r\n\r\n";
    for (int g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        // Finds the file holding the group start. For example, with starts {0, 1000} and a start
        // of 1200, upper_bound gives 2, so file 1 at offset 200.
        const int file = static_cast<int>(
            std::upper_bound(starts.begin(), starts.end(), group.start) - starts.begin() - 1);
        // For example, a closed group in a progressive sequence gives 0xf00, written "f00".
        const int info = 0x900 | (group.closed ? 0x400 : 0) | (progressiveSequence ? 0x200 : 0);
        text += QByteArray::number(info, 16) + " 5 " + QByteArray::number(file) + ' ' +
                QByteArray::number(group.start - starts[file]) + " 0 0 0" + flagsOf(group);
        // The last group line ends with " ff".
        text += g + 1 == groups.size() ? " ff\r\n" : "\r\n";
        QList<Picture> shown = group.pictures;
        std::sort(shown.begin(), shown.end(),
                  [](const Picture& a, const Picture& b) { return a.reference < b.reference; });
        // The per-picture flags are kept in display order, concatenated over all groups.
        for (const Picture& p : shown) {
            result.repeatFirst << p.repeat;
            result.topFirst << p.topFirst;
        }
        result.pictures += static_cast<int>(group.pictures.size());
        const int first = group.pictures.first().reference;
        // Counts groups in which some B picture is shown before the first coded picture, using the
        // same test that clears 0x80 in flagsOf.
        result.openGroups +=
            std::any_of(group.pictures.begin(), group.pictures.end(),
                        [&](const Picture& p) {
                            return !group.closed && p.type == 3 && p.reference < first;
                        })
                ? 1
                : 0;
    }
    result.groups = static_cast<int>(groups.size());
    text += "\r\nFINISHED  0.00% VIDEO\r\n";
    result.project = text;
    return result;
}

} // namespace morvane::test::d2v
