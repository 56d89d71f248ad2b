/*
 * Builds MPEG-2 test streams by running ffmpeg. run starts ffmpeg quietly, lets it overwrite, and
 * turns any failure into a message. input and encoder supply the lavfi numbered-picture source and
 * the mpeg2video settings, and each Kind joins them to its own group settings and the vob output.
 * Pulldown takes a detour: it is first encoded as an .m2v beside the target, withPulldownFlags
 * edits that file in place, ffmpeg copies it into the program stream, and the .m2v is removed.
 * rewrap copies the video of finished streams into another container without encoding it again.
 */
#include "tests/plugins/dgdecode/mpegmedia.h"

#include "tests/plugins/dgdecode/testmedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace morvane::test::mpeg {

namespace {

// Returns an empty string on success. MergedChannels puts ffmpeg's stderr into readAll, so the
// error text it prints under -v error becomes the message.
QString run(const QStringList& args)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                     args);
    // Waits up to 300000 ms, five minutes. This returns false both when ffmpeg cannot start and
    // when it times out, and errorString tells which.
    if (!ffmpeg.waitForFinished(300000))
        return QStringLiteral("ffmpeg did not run: ") + ffmpeg.errorString();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAll());
    return {};
}

// Numbered pictures scaled to the size asked for (the columns scale with them).
QStringList input(const QString& rate, int pictures, int width, int height)
{
    // Any rate containing a slash is taken as 30000/1001. For example, 40 pictures come to 40 *
    // 1001 / 30000 = 1.3347 s, and 100 pictures at "25" come to 4 s. The extra millisecond keeps
    // the source from ending before the last picture, and -frames:v caps the output at exactly
    // `pictures`.
    const double seconds = pictures / (rate.contains('/') ? 30000.0 / 1001 : rate.toDouble());
    QString source = media::numberedPictures(rate, seconds + 0.001);
    // Only sizes other than 320x240 are scaled. Nearest-neighbour scaling copies pixels without
    // blending, so the columns keep their hard black and white edges.
    if (width != media::width || height != media::height)
        source += QStringLiteral(",scale=%1:%2:flags=neighbor").arg(width).arg(height);
    return {QStringLiteral("-f"),        QStringLiteral("lavfi"),  QStringLiteral("-i"), source,
            QStringLiteral("-frames:v"), QString::number(pictures)};
}

// A fixed quantiser of 3. The pixel format is 4:2:0 unless the caller passes another, as Chroma422
// passes yuv422p.
QStringList encoder(const QString& pixelFormat = QStringLiteral("yuv420p"))
{
    return {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-q:v"),
            QStringLiteral("3"),    QStringLiteral("-pix_fmt"),   pixelFormat};
}

// ffmpeg's vob muxer, which writes the MPEG-2 program stream that make's callers read.
const QStringList vob{QStringLiteral("-f"), QStringLiteral("vob")};

} // namespace

// Looks for extension start codes 00 00 01 B5; the extension's id is the top four bits of the byte
// that follows. The bound i + 9 < size keeps ext[4], which is bytes[i + 8], inside the data.
QByteArray withPulldownFlags(QByteArray stream)
{
    constexpr int topFirst[] = {1, 0, 0, 1};
    constexpr int repeat[] = {1, 0, 1, 0};
    // The argument is the function's own copy, so the edits land in that copy and not in the
    // caller's array.
    auto* bytes = reinterpret_cast<unsigned char*>(stream.data());
    int picture = 0;
    for (qsizetype i = 0; i + 9 < stream.size(); ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1 || bytes[i + 3] != 0xb5)
            continue;
        unsigned char* ext = bytes + i + 4;
        // In MPEG-2, id 1 is the sequence extension and id 8 is the picture coding extension.
        const int id = ext[0] >> 4;
        if (id == 1) {
            // While progressive_sequence is set, the standard reads these same two flags as a
            // count of repeated frames rather than repeated fields.
            ext[1] &= ~0x08; // progressive_sequence off
        } else if (id == 8) {
            // top_field_first is bit 7 of the fourth byte, repeat_first_field bit 1;
            // progressive_frame, bit 7 of the fifth, stays set: these are film frames.
            const int k = picture++ % 4;
            // The mask ~0x82 clears bits 7 and 1 before the new values go in. For example, picture
            // 6 gives k = 2, top field first 0 and repeat first field 1, so the byte becomes (old
            // & ~0x82) | 0x02. The counter advances only at picture coding extensions, so the
            // pattern follows coded order.
            ext[3] = static_cast<unsigned char>((ext[3] & ~0x82) | (topFirst[k] << 7) |
                                                (repeat[k] << 1));
            ext[4] |= 0x80;
        }
    }
    return stream;
}

// -map i:v takes each input's video in the order given, and -c copy passes it through without
// encoding. `format` chooses the container.
QString rewrap(const QStringList& from, const QString& to, const QString& format)
{
    QStringList args;
    for (const QString& input : from)
        args << QStringLiteral("-i") << input;
    for (int i = 0; i < from.size(); ++i)
        args << QStringLiteral("-map") << QStringLiteral("%1:v").arg(i);
    return run(args + QStringList{QStringLiteral("-c"), QStringLiteral("copy"),
                                  QStringLiteral("-f"), format, to});
}

QString make(Kind kind, const QString& path, int width, int height, int pictures)
{
    switch (kind) {
    case Kind::Progressive:
    case Kind::Chroma422:
        // Progressive and Chroma422 are the same stream, 25 fps with groups of 12 and two B
        // pictures, and differ only in pixel format.
        return run(input(QStringLiteral("25"), pictures, width, height) +
                   encoder(kind == Kind::Chroma422 ? QStringLiteral("yuv422p")
                                                   : QStringLiteral("yuv420p")) +
                   QStringList{QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-bf"),
                               QStringLiteral("2")} +
                   vob + QStringList{path});
    case Kind::Interlaced:
        // +ilme+ildct codes the frames with interlaced motion estimation and DCT, and -top 1 marks
        // them top field first.
        return run(input(QStringLiteral("25"), pictures, width, height) + encoder() +
                   QStringList{QStringLiteral("-g"), QStringLiteral("12"), QStringLiteral("-bf"),
                               QStringLiteral("2"), QStringLiteral("-flags"),
                               QStringLiteral("+ilme+ildct"), QStringLiteral("-top"),
                               QStringLiteral("1")} +
                   vob + QStringList{path});
    // +cgop closes every group. The very high -sc_threshold keeps scene changes from starting
    // extra groups, so groups stay at 15 pictures.
    case Kind::Bench:
        // Moving test patterns under grain, which keeps the bit rate and the decoder busy as
        // film does; no numbers to read.
        return run(QStringList{QStringLiteral("-f"),
                               QStringLiteral("lavfi"),
                               QStringLiteral("-i"),
                               QStringLiteral("testsrc2=s=%1x%2:r=30000/1001,"
                                              "noise=alls=12:allf=t+u")
                                   .arg(width)
                                   .arg(height),
                               QStringLiteral("-frames:v"),
                               QString::number(pictures),
                               QStringLiteral("-c:v"),
                               QStringLiteral("mpeg2video"),
                               QStringLiteral("-b:v"),
                               QStringLiteral("6M"),
                               QStringLiteral("-maxrate"),
                               QStringLiteral("9M"),
                               QStringLiteral("-bufsize"),
                               QStringLiteral("1835k"),
                               QStringLiteral("-g"),
                               QStringLiteral("15"),
                               QStringLiteral("-bf"),
                               QStringLiteral("2"),
                               QStringLiteral("-flags"),
                               QStringLiteral("+ilme+ildct+cgop"),
                               QStringLiteral("-sc_threshold"),
                               QStringLiteral("1000000000"),
                               QStringLiteral("-top"),
                               QStringLiteral("1"),
                               QStringLiteral("-pix_fmt"),
                               QStringLiteral("yuv420p")} +
                   vob + QStringList{path});
    case Kind::Pulldown:
        // Leaves the switch for the steps below.
        break;
    }
    // I and P pictures only, so that coded order is display order and the pattern is plain;
    // groups of 10, so that the frame weaving pictures 9 and 10 takes its fields from two groups.
    const QString elementary = path + QStringLiteral(".m2v");
    // Written as a bare elementary stream, the form withPulldownFlags scans.
    QString failed =
        run(input(QStringLiteral("30000/1001"), pictures, width, height) + encoder() +
            QStringList{QStringLiteral("-g"), QStringLiteral("10"), QStringLiteral("-bf"),
                        QStringLiteral("0"), QStringLiteral("-f"), QStringLiteral("mpeg2video"),
                        elementary});
    if (!failed.isEmpty())
        return failed;
    // withPulldownFlags keeps the length unchanged, so writing from offset 0 replaces the whole
    // file and nothing needs truncating.
    QFile file(elementary);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot rewrite ") + elementary;
    const QByteArray flagged = withPulldownFlags(file.readAll());
    file.seek(0);
    file.write(flagged);
    file.close();
    // The mpegvideo demuxer reads the raw .m2v, which is then copied unchanged into the program
    // stream.
    failed = run({QStringLiteral("-f"), QStringLiteral("mpegvideo"), QStringLiteral("-i"),
                  elementary, QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-f"),
                  QStringLiteral("vob"), path});
    // The .m2v is removed even when muxing failed; failed still carries the error back.
    QFile::remove(elementary);
    return failed;
}

} // namespace morvane::test::mpeg
