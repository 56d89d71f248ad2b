// MPEG2Source in the real AviSynth+, in this process, on program streams ffmpeg makes (and their
// video bare and in transport streams) and projects the tests' own indexer writes: every frame's
// two fields read back from its pixels, forwards, backwards and at random; the field operations;
// the arguments; the bad inputs.

#include "tests/plugins/avisynthhost.h"
#include "tests/plugins/dgdecode/d2vwriter.h"
#include "tests/plugins/dgdecode/mpegmedia.h"
#include "tests/plugins/dgdecode/testmedia.h"
#include "tests/plugins/realengine.h"
#include "tests/support/filebytes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <tuple>

using namespace morvane::test;

namespace {

// The two fields' picture numbers of a frame.
struct Fields
{
    int top = -1;
    int bottom = -1;
    bool operator==(const Fields&) const = default;
};

char* toString(const Fields& f)
{
    return qstrdup(QStringLiteral("(%1, %2)").arg(f.top).arg(f.bottom).toUtf8().constData());
}

// The number in a field's rows of the luma plane: the band's row and the number's row of that
// parity (even rows the top field, odd the bottom).
int numberInField(const QByteArray& luma, int width, int parity)
{
    const auto grey = [&](int x, int y) { return static_cast<unsigned char>(luma[y * width + x]); };
    QList<int> greys{grey(media::columnWidth / 2, media::bandRow + parity)};
    for (int bit = 0; bit < 16; ++bit)
        greys << grey(bit * media::columnWidth + media::columnWidth / 2, media::numberRow + parity);
    return media::numberFromGreys(greys);
}

// The file at `path` cut in two, `past` units after the unit boundary nearest its middle, into
// `first` and `second`: inside a group of pictures, at a pack's or a packet's start, as a DVD's
// VOB files are cut at their size limit and a recorder splits its files.
bool splitInTwo(const QString& path, qsizetype unit, qsizetype past, const QString& first,
                const QString& second)
{
    QFile whole(path);
    if (!whole.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = whole.readAll();
    const qsizetype cut = (bytes.size() / 2 / unit + past) * unit;
    return putFile(first, bytes.left(cut)) && putFile(second, bytes.mid(cut));
}

} // namespace

class TestMpeg2Source : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFrameByItsNumber_data();
    void everyFrameByItsNumber();
    void pulldownFollowsTheFieldOperation_data();
    void pulldownFollowsTheFieldOperation();
    void lineClaimingMorePicturesThanItsGroup();
    void windowsArgumentsAtTheirDefaults();
    void clippingTakesTheEdgesOff();
    void badInputsSayWhatIsWrong_data();
    void badInputsSayWhatIsWrong();

private:
    // Writes a project for `stream` beside it; its path, or empty.
    QString project(const QString& name, const d2v::Stream& stream, d2v::Index* seen = nullptr);
    bool open(const QString& call, QString& error);
    Fields fieldsOf(int frame);

    QTemporaryDir m_dir;
    QString m_folder; // Chinese-named, with a space
    std::unique_ptr<AvisynthHost> m_host;
    QString m_progressive, m_interlaced, m_pulldown, m_chroma422, m_firstHalf, m_secondHalf, m_h264;
    QString m_elementary, m_transport, m_transportFirst, m_transportSecond, m_m2ts, m_twoVideos;
};

void TestMpeg2Source::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString library = realEngineInProcess(m_dir.path());
    if (library.isEmpty())
        QSKIP("MORVANE_REAL_AVISYNTH is not set: test.sh builds the real AviSynth+ and sets it");
    m_folder = m_dir.filePath(QStringLiteral("光盘 影片"));
    QVERIFY(QDir().mkpath(m_folder));
    m_progressive = m_folder + QStringLiteral("/逐行.vob");
    m_interlaced = m_folder + QStringLiteral("/隔行.vob");
    m_pulldown = m_folder + QStringLiteral("/电影.vob");
    m_chroma422 = m_folder + QStringLiteral("/422.vob");
    for (const auto& [kind, path] : {std::pair{mpeg::Kind::Progressive, m_progressive},
                                     std::pair{mpeg::Kind::Chroma422, m_chroma422},
                                     std::pair{mpeg::Kind::Interlaced, m_interlaced},
                                     std::pair{mpeg::Kind::Pulldown, m_pulldown}}) {
        const QString failed =
            mpeg::make(kind, path, media::width, media::height,
                       kind == mpeg::Kind::Pulldown ? mpeg::pulldownPictures : media::frames);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    m_firstHalf = m_folder + QStringLiteral("/VTS_01_1.VOB");
    m_secondHalf = m_folder + QStringLiteral("/VTS_01_2.VOB");
    QVERIFY(splitInTwo(m_progressive, 2048, 3, m_firstHalf, m_secondHalf));

    // The same video, as it is, bare, in a transport stream, in one of 192-byte packets, and in
    // one that carries a larger, richer video first, in the PID before it (the one a demuxer
    // would call best); the transport stream also cut in two at a packet boundary inside a
    // group, as a recorder splits its files.
    const QString larger = m_folder + QStringLiteral("/大画面.vob");
    const QString madeLarger = mpeg::make(mpeg::Kind::Progressive, larger, 640, 480, 30);
    QVERIFY2(madeLarger.isEmpty(), qPrintable(madeLarger));
    m_elementary = m_folder + QStringLiteral("/逐行.m2v");
    m_transport = m_folder + QStringLiteral("/逐行.ts");
    m_m2ts = m_folder + QStringLiteral("/逐行.m2ts");
    m_twoVideos = m_folder + QStringLiteral("/两路.ts");
    for (const auto& [from, path, format] :
         {std::tuple{QStringList{m_progressive}, m_elementary, QStringLiteral("mpeg2video")},
          std::tuple{QStringList{m_progressive}, m_transport, QStringLiteral("mpegts")},
          std::tuple{QStringList{m_progressive}, m_m2ts, QStringLiteral("mpegts")},
          std::tuple{QStringList{larger, m_progressive}, m_twoVideos, QStringLiteral("mpegts")}}) {
        const QString failed = mpeg::rewrap(from, path, format);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
    }
    m_transportFirst = m_folder + QStringLiteral("/录像_1.ts");
    m_transportSecond = m_folder + QStringLiteral("/录像_2.ts");
    QVERIFY(splitInTwo(m_transport, 188, 7, m_transportFirst, m_transportSecond));

    // H.264 in a program stream: a stream the demuxer reads, of the wrong kind.
    m_h264 = m_folder + QStringLiteral("/h264.vob");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc=s=320x240:d=1"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-f"), QStringLiteral("vob"), m_h264});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

    m_host = std::make_unique<AvisynthHost>(library);
    QVERIFY2(m_host->isReady(), qPrintable(m_host->why()));
}

QString TestMpeg2Source::project(const QString& name, const d2v::Stream& stream, d2v::Index* seen)
{
    const d2v::Index index = d2v::index(stream);
    if (seen)
        *seen = index;
    const QString path = m_folder + QLatin1Char('/') + name;
    return !index.project.isEmpty() && putFile(path, index.project) ? path : QString();
}

bool TestMpeg2Source::open(const QString& call, QString& error)
{
    return m_host->open(
        QStringLiteral("LoadPlugin(\"%1/DGDecode.dll\")\n%2\n").arg(lpFolder(), call), error);
}

Fields TestMpeg2Source::fieldsOf(int frame)
{
    const QByteArray planes = m_host->frame(frame);
    const int width = m_host->video().width;
    if (planes.size() < width * m_host->video().height)
        return {};
    return {numberInField(planes, width, 0), numberInField(planes, width, 1)};
}

void TestMpeg2Source::everyFrameByItsNumber_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("bytesPerPixelTimes2"); // of all planes: 3 for 4:2:0, 4 for 4:2:2
    QTest::addColumn<int>("streamType");          // 0 elementary, 1 program, 2 transport
    QTest::newRow("progressive, open groups") << "progressive" << 3 << 1;
    QTest::newRow("interlaced") << "interlaced" << 3 << 1;
    QTest::newRow("4:2:2") << "422" << 4 << 1;
    QTest::newRow("split across two files") << "split" << 3 << 1;
    QTest::newRow("relative names") << "relative" << 3 << 1;
    QTest::newRow("elementary stream") << "elementary" << 3 << 0;
    QTest::newRow("transport stream") << "transport" << 3 << 2;
    QTest::newRow("transport stream split across two files") << "transport split" << 3 << 2;
    QTest::newRow("transport stream, lines at the PES header") << "transport pes" << 3 << 2;
    QTest::newRow("192-byte packets, lines at the PES header") << "m2ts pes" << 3 << 2;
    QTest::newRow("transport stream, the second of two videos") << "second video" << 3 << 2;
}

// Frame n shows picture n in both fields, whichever way it is reached: forwards, backwards
// (each step back across a group's start decodes from an earlier position) and at random, where
// an open group's leading pictures need the group before.
void TestMpeg2Source::everyFrameByItsNumber()
{
    QFETCH(QString, which);
    QFETCH(int, bytesPerPixelTimes2);
    QFETCH(int, streamType);
    d2v::Stream stream;
    if (which == QLatin1String("progressive")) {
        stream.files = {m_progressive};
    } else if (which == QLatin1String("elementary")) {
        stream.files = {m_elementary};
    } else if (which == QLatin1String("transport") || which == QLatin1String("transport pes")) {
        stream.files = {m_transport};
        stream.atPesHeader = which.endsWith(QLatin1String(" pes"));
    } else if (which == QLatin1String("m2ts pes")) {
        stream.files = {m_m2ts};
        stream.atPesHeader = true;
    } else if (which == QLatin1String("second video")) {
        stream.files = {m_twoVideos};
        stream.pid = 0x101; // ffmpeg numbers its streams' PIDs from 0x100
    } else if (which == QLatin1String("transport split")) {
        stream.files = {m_transportFirst, m_transportSecond};
    } else if (which == QLatin1String("422")) {
        stream.files = {m_chroma422};
    } else if (which == QLatin1String("interlaced")) {
        stream.files = {m_interlaced};
    } else {
        stream.files = {m_firstHalf, m_secondHalf};
        if (which == QLatin1String("relative"))
            stream.names = {QStringLiteral("VTS_01_1.VOB"), QStringLiteral("VTS_01_2.VOB")};
    }
    d2v::Index seen;
    const QString d2v = project(which + QStringLiteral(" 工程.d2v"), stream, &seen);
    QVERIFY(!d2v.isEmpty());
    QCOMPARE(seen.streamType, streamType);
    if (which == QLatin1String("m2ts pes"))
        QVERIFY(seen.project.contains("Transport_Packet_Size=192"));
    QCOMPARE(seen.pictures, media::frames);
    QVERIFY2(seen.openGroups > 0, "the stream should have open groups for this test");

    QString error;
    QVERIFY2(open(QStringLiteral("MPEG2Source(\"%1\")").arg(d2v), error), qPrintable(error));
    QCOMPARE(m_host->video().num_frames, media::frames);
    QCOMPARE(m_host->video().width, media::width);
    QCOMPARE(m_host->video().height, media::height);
    QCOMPARE(m_host->video().fps_numerator / m_host->video().fps_denominator, 25u);
    QCOMPARE(m_host->frame(0).size(), media::width * media::height * bytesPerPixelTimes2 / 2);

    QList<int> road;
    for (int n = 0; n < media::frames; ++n)
        road << n;
    for (int n = media::frames - 1; n >= 0; --n)
        road << n;
    QRandomGenerator random(29);
    for (int i = 0; i < 60; ++i)
        road << random.bounded(media::frames);
    for (const int n : road) {
        const Fields got = fieldsOf(n);
        if (got != Fields{n, n})
            QFAIL(qPrintable(
                QStringLiteral("frame %1 shows (%2, %3)").arg(n).arg(got.top).arg(got.bottom)));
    }
}

void TestMpeg2Source::pulldownFollowsTheFieldOperation_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("rate"); // the Frame_Rate line; empty: the stream's
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("fps");
    QTest::newRow("pulldown honoured")
        << 0 << QString() << mpeg::pulldownPictures * 5 / 4 << 30000.0 / 1001;
    QTest::newRow("forced film") << 1 << QStringLiteral("23976 (24000/1001)")
                                 << mpeg::pulldownPictures << 24000.0 / 1001;
    QTest::newRow("raw frames") << 2 << QString() << mpeg::pulldownPictures << 30000.0 / 1001;
}

// Film pictures A B C D flagged for 3:2 pulldown show, with the flags honoured, as AA AB BC CC
// DD: five frames, two of them mixing fields of neighbouring pictures. Forced film and raw
// frames give each picture once.
void TestMpeg2Source::pulldownFollowsTheFieldOperation()
{
    QFETCH(int, operation);
    QFETCH(QString, rate);
    QFETCH(int, frames);
    QFETCH(double, fps);
    d2v::Stream stream;
    stream.files = {m_pulldown};
    stream.fieldOperation = operation;
    stream.frameRate = rate;
    d2v::Index seen;
    const QString d2v = project(QStringLiteral("电影 %1.d2v").arg(operation), stream, &seen);
    QVERIFY(!d2v.isEmpty());
    QCOMPARE(seen.repeatFirst.mid(0, 4), (QList<bool>{true, false, true, false}));

    QString error;
    QVERIFY2(open(QStringLiteral("MPEG2Source(\"%1\")").arg(d2v), error), qPrintable(error));
    const AVS_VideoInfo& video = m_host->video();
    QCOMPARE(video.num_frames, frames);
    QCOMPARE(double(video.fps_numerator) / video.fps_denominator, fps);

    QList<Fields> expected;
    for (int n = 0; n < frames; ++n) {
        if (operation == 0) {
            const int base = n / 5 * 4;
            const Fields pattern[] = {{0, 0}, {0, 1}, {1, 2}, {2, 2}, {3, 3}};
            const Fields& p = pattern[n % 5];
            expected << Fields{base + p.top, base + p.bottom};
        } else {
            expected << Fields{n, n};
        }
    }
    QList<int> order;
    for (int n = frames - 1; n >= 0; --n)
        order << n;
    QRandomGenerator random(32);
    for (int i = 0; i < 30; ++i)
        order << random.bounded(frames);
    for (int n = 0; n < frames; ++n)
        order << n;
    for (const int n : order)
        QCOMPARE(fieldsOf(n), expected[n]);
}

// A data line that lists two pictures more than its group holds (a project and stream that
// disagree): those frames show the group's nearest picture, and every frame after them is still
// its own picture, also when it is asked for right after them.
void TestMpeg2Source::lineClaimingMorePicturesThanItsGroup()
{
    d2v::Stream stream;
    stream.files = {m_progressive};
    d2v::Index seen;
    const QString path = project(QStringLiteral("多列.d2v"), stream, &seen);
    QVERIFY(!path.isEmpty());
    QList<QByteArray> lines = seen.project.split('\n');
    int groupSize = 0;
    for (QByteArray& line : lines) {
        if (line.count(' ') > 8) { // the first data line
            groupSize = int(line.trimmed().count(' ')) - 6;
            line = line.trimmed() + " 92 92\r";
            break;
        }
    }
    QVERIFY(groupSize > 0 && putFile(path, lines.join('\n')));
    QString error;
    QVERIFY2(open(QStringLiteral("MPEG2Source(\"%1\")").arg(path), error), qPrintable(error));
    QCOMPARE(m_host->video().num_frames, media::frames + 2);
    const auto picture = [&](int n) {
        return n < groupSize ? n : n < groupSize + 2 ? groupSize - 1 : n - 2;
    };
    QList<int> order{groupSize, groupSize + 2, groupSize + 3, groupSize + 1, groupSize + 4};
    for (int n = groupSize + 5; n < media::frames + 2; ++n)
        order << n;
    for (const int n : order) {
        const Fields got = fieldsOf(n);
        if (got != Fields{picture(n), picture(n)})
            QFAIL(qPrintable(QStringLiteral("frame %1 shows (%2, %3), not %4")
                                 .arg(n)
                                 .arg(got.top)
                                 .arg(got.bottom)
                                 .arg(picture(n))));
    }
}

// Every argument a Windows script passes, at the values that change nothing here.
void TestMpeg2Source::windowsArgumentsAtTheirDefaults()
{
    d2v::Stream stream;
    stream.files = {m_progressive};
    const QString d2v = project(QStringLiteral("参数.d2v"), stream);
    QString error;
    QVERIFY2(open(QStringLiteral("MPEG2Source(\"%1\", cpu=0, idct=0, iPP=true, moderate_h=20, "
                                 "moderate_v=40, showQ=false, fastMC=false, cpu2=\"xxxxxx\", "
                                 "info=0, upConv=0, i420=true, iCC=false)")
                      .arg(d2v),
                  error),
             qPrintable(error));
    QCOMPARE(fieldsOf(37), (Fields{37, 37}));
}

// Clipping=left,right,top,bottom takes that much off each edge: the picture's number is found
// where its columns moved to. Each column is 20 pixels wide and the white band 40 rows high, so
// 18 columns and 30 rows off put every reading point a column and the band's edge away from
// where it would be without clipping.
void TestMpeg2Source::clippingTakesTheEdgesOff()
{
    constexpr int left = 18, right = 4, top = 30, bottom = 6;
    d2v::Stream stream;
    stream.files = {m_progressive};
    stream.clipping = QStringLiteral("%1,%2,%3,%4").arg(left).arg(right).arg(top).arg(bottom);
    const QString d2v = project(QStringLiteral("裁剪.d2v"), stream);
    QString error;
    QVERIFY2(open(QStringLiteral("MPEG2Source(\"%1\")").arg(d2v), error), qPrintable(error));
    const int width = media::width - left - right;
    QCOMPARE(m_host->video().width, width);
    QCOMPARE(m_host->video().height, media::height - top - bottom);
    const QByteArray planes = m_host->frame(45);
    QCOMPARE(planes.size(), width * (media::height - top - bottom) * 3 / 2);
    // In the source picture's coordinates.
    const auto grey = [&](int x, int y) {
        return static_cast<unsigned char>(planes[(y - top) * width + x - left]);
    };
    const int row = media::bandHeight + 5; // just under the band
    QList<int> greys{grey(media::columnWidth - 1, top + 2), grey(media::columnWidth - 1, row)};
    for (int bit = 1; bit < 15; ++bit) // the last column is partly clipped off
        greys << grey(bit * media::columnWidth + media::columnWidth / 2, row);
    QCOMPARE(media::numberFromGreys(greys), 45);
}

void TestMpeg2Source::badInputsSayWhatIsWrong_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // %1 in it: the progressive stream's path
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("what");

    const QByteArray good =
        d2v::index({{m_progressive}, {}, 0, {}, QStringLiteral("0,0,0,0")}).project;
    QByteArray otherVersion = good;
    otherVersion.replace("DGIndexProjectFile16", "DGIndexProjectFile99");
    // The last data line's position (its fourth field) made far larger than the file.
    QList<QByteArray> lines = good.split('\n');
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QList<QByteArray> fields = lines[i].split(' ');
        if (fields.size() > 8) {
            fields[3] = "99999" + fields[3];
            lines[i] = fields.join(' ');
            break;
        }
    }
    const QByteArray pastTheEnd = lines.join('\n');
    const QString cut = m_folder + QStringLiteral("/截短.vob");
    QFile whole(m_progressive);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QVERIFY(putFile(cut, whole.read(whole.size() / 3)));
    const QByteArray shorter =
        d2v::index({{m_progressive}, {cut}, 0, {}, QStringLiteral("0,0,0,0")}).project;
    const QString text = m_folder + QStringLiteral("/文字.vob");
    QVERIFY(putFile(text, QByteArray("这不是视频。\n").repeated(3000)));
    QByteArray notVideo = good;
    notVideo.replace(QFile::encodeName(m_progressive), QFile::encodeName(text));
    QByteArray h264 = good;
    h264.replace(QFile::encodeName(m_progressive), QFile::encodeName(m_h264));
    QByteArray noSuchFile = good;
    noSuchFile.replace(QFile::encodeName(m_progressive), "不存在的.vob");
    QByteArray otherSize = good;
    otherSize.replace("Picture_Size=320x240", "Picture_Size=720x480");
    QByteArray otherPid = d2v::index({{m_transport}, {}, 0, {}, QStringLiteral("0,0,0,0")}).project;
    QVERIFY(otherPid.contains("MPEG2_Transport_PID=100,"));
    otherPid.replace("MPEG2_Transport_PID=100,", "MPEG2_Transport_PID=1ff,");
    QByteArray fileIndex = good;
    fileIndex.replace(" 5 0 ", " 5 3 ");

    QTest::newRow("not a project") << "文字.d2v" << QByteArray("这不是工程文件\n") << ""
                                   << "不是 DVD 工程文件";
    QTest::newRow("empty") << "空.d2v" << QByteArray("") << ""
                           << "工程文件是空的";
    QTest::newRow("missing") << "" << QByteArray() << ""
                             << "工程文件不存在";
    QTest::newRow("unknown version") << "版本.d2v" << otherVersion << ""
                                     << "版本 99 不认识";
    QTest::newRow("missing source") << "缺文件.d2v" << noSuchFile << ""
                                    << "不存在的.vob\" 不存在";
    QTest::newRow("source shorter than its lines") << "截短.d2v" << shorter << ""
                                                   << "截短.vob\" 比工程文件所说的短";
    QTest::newRow("data line past the end") << "越界.d2v" << pastTheEnd << ""
                                            << "字节开始，文件只有";
    QTest::newRow("size not the stream's") << "尺寸.d2v" << otherSize << ""
                                           << "画面尺寸 720x480 与视频的 320x240 不符";
    QTest::newRow("not video") << "文字.d2v" << notVideo << ""
                               << "没有 MPEG 视频";
    QTest::newRow("H.264, not MPEG-2") << "h264.d2v" << h264 << ""
                                       << "不是 MPEG-1/2 视频";
    QTest::newRow("video PID not in the stream") << "PID.d2v" << otherPid << ""
                                                 << "没有工程文件所说的视频（PID 0x1ff）";
    QTest::newRow("file number past the list") << "序号.d2v" << fileIndex << ""
                                               << "而文件列表只有 1 个";
    QTest::newRow("unsupported cpu") << "参数.d2v" << good << ", cpu=4"
                                     << "cpu=4 在本程序里没有";
    QTest::newRow("unsupported upConv") << "参数.d2v" << good << ", upConv=1"
                                        << "upConv=1 在本程序里没有";
    QTest::newRow("unsupported cpu2") << "参数.d2v" << good << ", cpu2=\"ooooxx\""
                                      << "cpu2=\"ooooxx\" 在本程序里没有";
}

// Each message names MPEG2Source, the project and what is wrong; the engine goes on serving.
void TestMpeg2Source::badInputsSayWhatIsWrong()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, arguments);
    QFETCH(QString, what);
    const QString path =
        m_folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("没有这个.d2v") : name);
    if (!name.isEmpty())
        QVERIFY(putFile(path, bytes));
    QString error;
    QVERIFY(!open(QStringLiteral("MPEG2Source(\"%1\"%2)").arg(path, arguments), error));
    QVERIFY2(error.startsWith(QStringLiteral("MPEG2Source: \"%1\"：").arg(path)) &&
                 error.contains(what),
             qPrintable(error));
}

QTEST_MAIN(TestMpeg2Source)
#include "tst_mpeg2source.moc"
