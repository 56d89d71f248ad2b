#include "tests/plugins/dgdecode/d2vwriter.h"

#include <QFile>
#include <algorithm>

namespace morvane::test::d2v {

namespace {

struct Picture
{
    int reference = 0;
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

// The video payload, with the pack each byte came in.
struct Payload
{
    QByteArray bytes;
    QList<qint64> packOf; // per byte
};

int u8(const QByteArray& b, qint64 i)
{
    return static_cast<unsigned char>(b[i]);
}

Payload videoPayload(const QByteArray& ps)
{
    Payload out;
    qint64 pack = 0;
    qint64 i = 0;
    while (i + 6 <= ps.size()) {
        if (u8(ps, i) != 0 || u8(ps, i + 1) != 0 || u8(ps, i + 2) != 1) {
            ++i;
            continue;
        }
        const int id = u8(ps, i + 3);
        if (id == 0xba) { // MPEG-2 pack header: 14 bytes and its stuffing
            pack = i;
            i += 14 + (u8(ps, i + 13) & 7);
            continue;
        }
        if (id == 0xb9) {
            i += 4;
            continue;
        }
        const qint64 length = (u8(ps, i + 4) << 8) | u8(ps, i + 5);
        if (id == 0xe0 && i + 9 <= ps.size()) {
            const qint64 payload = i + 9 + u8(ps, i + 8);
            const qint64 end = std::min<qint64>(i + 6 + length, ps.size());
            for (qint64 j = payload; j < end; ++j) {
                out.bytes.append(ps[j]);
                out.packOf.append(pack);
            }
        }
        i += 6 + length;
    }
    return out;
}

QByteArray flagsOf(const Group& group)
{
    QList<Picture> shown = group.pictures;
    std::sort(shown.begin(), shown.end(),
              [](const Picture& a, const Picture& b) { return a.reference < b.reference; });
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
    for (const QString& name : stream.files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        starts << all.size();
        all += file.readAll();
    }
    const Payload video = videoPayload(all);
    const QByteArray& es = video.bytes;
    Index result;
    QList<Group> groups;
    int rateCode = 0;
    bool progressiveSequence = true;
    qint64 sequenceAt = -1;
    for (qint64 i = 0; i + 8 < es.size(); ++i) {
        if (u8(es, i) != 0 || u8(es, i + 1) != 0 || u8(es, i + 2) != 1)
            continue;
        const int code = u8(es, i + 3);
        const qint64 b = i + 4;
        if (code == 0xb3) {
            result.width = (u8(es, b) << 4) | (u8(es, b + 1) >> 4);
            result.height = ((u8(es, b + 1) & 15) << 8) | u8(es, b + 2);
            rateCode = u8(es, b + 3) & 15;
            sequenceAt = i;
        } else if (code == 0xb5 && (u8(es, b) >> 4) == 1) {
            progressiveSequence = (u8(es, b + 1) & 0x08) != 0;
        } else if (code == 0xb8) {
            Group group;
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
    const QStringList& names = stream.names.isEmpty() ? stream.files : stream.names;
    for (const QString& name : names)
        text += name.toUtf8() + "\r\n";
    text += "\r\nStream_Type=1\r\nMPEG_Type=2\r\n"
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
        const int file = static_cast<int>(
            std::upper_bound(starts.begin(), starts.end(), group.start) - starts.begin() - 1);
        const int info = 0x900 | (group.closed ? 0x400 : 0) | (progressiveSequence ? 0x200 : 0);
        text += QByteArray::number(info, 16) + " 5 " + QByteArray::number(file) + ' ' +
                QByteArray::number(group.start - starts[file]) + " 0 0 0" + flagsOf(group);
        text += g + 1 == groups.size() ? " ff\r\n" : "\r\n";
        QList<Picture> shown = group.pictures;
        std::sort(shown.begin(), shown.end(),
                  [](const Picture& a, const Picture& b) { return a.reference < b.reference; });
        for (const Picture& p : shown) {
            result.repeatFirst << p.repeat;
            result.topFirst << p.topFirst;
        }
        result.pictures += static_cast<int>(group.pictures.size());
        const int first = group.pictures.first().reference;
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
