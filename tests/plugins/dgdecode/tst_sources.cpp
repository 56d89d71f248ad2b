// LP/DGDecode.dll in the real AviSynth+, in a real preview process: the generated script itself,
// every picture by its number whichever way the user moves, convertfps on a clip of variable
// timing, the sound after a seek, and the files it cannot open, each with its message.

#include "core/codepage.h"
#include "core/fragments.h"
#include "core/script.h"
#include "tests/plugins/dgdecode/d2vwriter.h"
#include "tests/plugins/dgdecode/mpegmedia.h"
#include "tests/plugins/dgdecode/testmedia.h"
#include "tests/plugins/realengine.h"
#include "tests/plugins/vobsubwriter.h"
#include "tests/support/filebytes.h"
#include "tests/support/pcm.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

using namespace morvane;
using namespace morvane::test;
using media::Kind;
using Mode = PreviewClient::Mode;

class TestSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedScriptPlays_data();
    void generatedScriptPlays();
    void generatedScriptWithSubtitlesPlays();
    void generatedScriptSwitchesToItsSource();
    void helpPageExamplePlays();
    void everyPictureByItsNumber();
    void aviSourceJoinsItsFiles();
    void everyPixelTypeGivesTheUprightPicture_data();
    void everyPixelTypeGivesTheUprightPicture();
    void fullRangePicturesComeInAviSynthsRange_data();
    void fullRangePicturesComeInAviSynthsRange();
    void convertFpsRepeatsAndDropsByTime();
    void soundFollowsEverySeek_data();
    void soundFollowsEverySeek();
    void badInputsSayWhatIsWrong_data();
    void badInputsSayWhatIsWrong();
    void truncatedFilePlaysToItsEnd();

private:
    QString clip(Kind kind) const;
    // A script in the scripts folder, as the program writes its files.
    QString script(const QString& name, const QString& text) const;
    // The same, after a line that loads the plug-in from the build's LP/.
    QString withPlugin(const QString& name, const QString& text) const;

    ScriptFolder m_scripts;
    QString m_media;   // a Chinese-named folder with a space, as users keep their videos in
    QString m_project; // a DVD project there, over an MPEG-2 program stream of numbered pictures
};

namespace {

int greyAt(PreviewClient& client, int x, int y)
{
    const QString colour = client.request(QStringLiteral("pixel %1 %2").arg(x).arg(y));
    return colour.mid(3, 2).toInt(nullptr, 16); // green, of "#rrggbb"
}

// The number the picture on screen shows; -1 if unreadable or upside down.
int pictureOnScreen(PreviewClient& client)
{
    QList<int> greys{greyAt(client, media::columnWidth / 2, media::bandRow)};
    for (int bit = 0; bit < 16; ++bit)
        greys << greyAt(client, bit * media::columnWidth + media::columnWidth / 2,
                        media::numberRow);
    return media::numberFromGreys(greys);
}

// The clip's frame count, from the title's "name - frame/count - time".
int frameCount(PreviewClient& client)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral(" - \\d+/(\\d+) - ")).match(position(client).title);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The number the picture on screen shows at twice the file's size.
int doubledPictureOnScreen(PreviewClient& client)
{
    QList<int> greys{greyAt(client, media::columnWidth, 2 * media::bandRow)};
    for (int bit = 0; bit < 16; ++bit)
        greys << greyAt(client, 2 * bit * media::columnWidth + media::columnWidth,
                        2 * media::numberRow);
    return media::numberFromGreys(greys);
}

// Goes to frame n and waits until it is on screen.
bool showFrame(PreviewClient& client, int n)
{
    if (ask(client, preview::command::seek, QString::number(n)) != QLatin1String("ok"))
        return false;
    return QTest::qWaitFor(
        [&] { return client.request(QStringLiteral("painted")) == QString::number(n); }, 10000);
}

// Where the file's picture number stands in the clip: frame n of a clip of `rate` shows the
// picture of the 25 fps file that is on screen at n / rate.
int pictureAt(int frame, double rate)
{
    return static_cast<int>(std::floor(frame * double(media::fps) / rate + 1e-9));
}

// The main tab's values for `video`, as the form has them at start: DirectShowSource, the rate
// unchanged, ConvertToYV12; the program folder is the build's, which holds LP/.
ScriptSettings mainTabOver(const QString& video)
{
    ScriptSettings settings;
    settings.programFolder = QFileInfo(lpFolder()).absolutePath();
    settings.separator = QLatin1Char('/');
    settings.loaderText = QStringLiteral("DirectShowSource");
    settings.frameRateText = QStringLiteral("不改变帧率");
    settings.videoPath = video;
    settings.colourSpaceText = QStringLiteral("ConvertToYV12");
    return settings;
}

} // namespace

void TestSources::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    const QString why = useRealEngine(m_scripts);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    // Indexes in this test's own cache, made afresh.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_scripts.path(QStringLiteral("cache"))));
    m_media = m_scripts.path(QStringLiteral("素材 目录"));
    QVERIFY(QDir().mkpath(m_media));
    for (const Kind kind : {Kind::H264Aac, Kind::MjpegPcm, Kind::Variable, Kind::FullRangeGreys}) {
        const QString made = media::make(kind, clip(kind));
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
    const QString vob = m_media + QStringLiteral("/影片.vob");
    const QString made = mpeg::make(mpeg::Kind::Interlaced, vob);
    QVERIFY2(made.isEmpty(), qPrintable(made));
    // Named relative to the project, as the indexer writes it by default.
    const d2v::Index index =
        d2v::index({{vob}, {QStringLiteral("影片.vob")}, 0, {}, QStringLiteral("0,0,0,0")});
    m_project = m_media + QStringLiteral("/影片.d2v");
    QVERIFY(!index.project.isEmpty() && putFile(m_project, index.project));
}

QString TestSources::clip(Kind kind) const
{
    switch (kind) {
    case Kind::H264Aac:
        return m_media + QStringLiteral("/片段 it's.mp4");
    case Kind::MjpegPcm:
        return m_media + QStringLiteral("/片段.avi");
    case Kind::FullRangeGreys:
        return m_media + QStringLiteral("/相机.avi");
    case Kind::Variable:
        break;
    }
    return m_media + QStringLiteral("/可变帧率.mkv");
}

QString TestSources::script(const QString& name, const QString& text) const
{
    return m_scripts.writeBytes(name, toCodePage(text));
}

QString TestSources::withPlugin(const QString& name, const QString& text) const
{
    return script(name, QStringLiteral("LoadPlugin(\"%1/DGDecode.dll\")\n").arg(lpFolder()) + text);
}

void TestSources::generatedScriptPlays_data()
{
    QTest::addColumn<int>("loader");
    QTest::addColumn<int>("rateItem"); // -1: typed
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("colourSpace");
    QTest::addColumn<int>("undots");
    QTest::addColumn<double>("rate"); // the clip's, for its frames' pictures

    QTest::newRow("DirectShowSource, own rate, YV12") << 0 << 0 << "不改变帧率"
                                                      << "ConvertToYV12" << 0 << 25.0;
    QTest::newRow("DirectShowSource, 23.976, YUY2") << 0 << 1 << "23.976"
                                                    << "ConvertToYUY2" << 1 << 23.976;
    QTest::newRow("DirectShowSource, 25.000, RGB") << 0 << 2 << "25.000"
                                                   << "ConvertToRGB" << 0 << 25.0;
    QTest::newRow("DirectShowSource, 29.970, RGB24") << 0 << 3 << "29.970"
                                                     << "ConvertToRGB24" << 3 << 29.97;
    QTest::newRow("DirectShowSource, typed 30, RGB32, undot x3") << 0 << -1 << "30"
                                                                 << "ConvertToRGB32" << 3 << 30.0;
    QTest::newRow("AVISource, YV12, undot x3") << 1 << 0 << "不改变帧率"
                                               << "ConvertToYV12" << 3 << 25.0;
    QTest::newRow("AVISource, RGB32") << 1 << 3 << "29.970"
                                      << "ConvertToRGB32" << 0 << 25.0;
    QTest::newRow("MPEG2Source, YV12") << 2 << 0 << "不改变帧率"
                                       << "ConvertToYV12" << 0 << 25.0;
    QTest::newRow("MPEG2Source, RGB24, undot x2") << 2 << 1 << "23.976"
                                                  << "ConvertToRGB24" << 2 << 25.0;
}

// The script exactly as " 生成 " writes it, from the form's values, plays in the preview: its
// three LoadPlugin lines, its source line, its colour space and its undots.
void TestSources::generatedScriptPlays()
{
    QFETCH(int, loader);
    QFETCH(int, rateItem);
    QFETCH(QString, rateText);
    QFETCH(QString, colourSpace);
    QFETCH(int, undots);
    QFETCH(double, rate);

    ScriptSettings settings;
    settings.programFolder = QFileInfo(lpFolder()).absolutePath();
    settings.separator = QLatin1Char('/');
    settings.loaderIndex = loader;
    const QString loaders[] = {QStringLiteral("DirectShowSource"), QStringLiteral("AVISource"),
                               QStringLiteral("MPEG2Source")};
    settings.loaderText = loaders[loader];
    settings.frameRateIndex = rateItem;
    settings.frameRateText = rateText;
    settings.videoPath =
        loader == 2 ? m_project : clip(loader == 0 ? Kind::H264Aac : Kind::MjpegPcm);
    settings.colourSpaceText = colourSpace;
    for (int i = 0; i < undots; ++i)
        settings.denoise = i == 0 ? denoiseFragment() : addDenoise(settings.denoise);
    const QString text = composeScript(settings).text;
    const QString path = script(QStringLiteral("预览用.AVS"), text);

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(path), qPrintable(client.lastError() + QStringLiteral("\n") + text));
    const int frames = frameCount(client);
    // The file's four seconds at the clip's rate.
    QCOMPARE(frames, static_cast<int>(std::ceil(media::seconds * rate - 1e-6)));
    QCOMPARE(pictureOnScreen(client), 0);
    for (const int frame : {frames - 1, frames / 2, 7}) {
        QVERIFY(showFrame(client, frame));
        QCOMPARE(pictureOnScreen(client), pictureAt(frame, rate));
    }
    if (loader != 2) // a DVD project's sound is in files of its own
        QCOMPARE(audioState(client).rate, media::sampleRate);
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 12);
    client.pause();
}

// The main tab with every subtitle row filled, from Chinese-named folders: three text files (a
// GBK SubRip, an ASS, a WebVTT) and a VobSub pair, burnt into the decoded video of the generated
// script, which mounts and plays; the pictures stay those of their numbers under the subtitles.
void TestSources::generatedScriptWithSubtitlesPlays()
{
    const QString folder = m_scripts.path(QStringLiteral("电影/字幕"));
    QVERIFY(QDir().mkpath(folder));
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(folder).filePath(name);
        return putFile(path, bytes) ? path : QString();
    };
    // 第一行字幕 in GBK.
    const QString srt =
        put(QStringLiteral("中文.srt"), "1\r\n00:00:00,000 --> 00:00:09,000\r\n" +
                                            QByteArray::fromHex("b5dad2bbd0d0d7d6c4bb") + "\r\n");
    const QString ass = put(QStringLiteral("特效.ass"),
                            "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, "
                            "End, Style, Text\nDialogue: 0,0:00:00.00,0:00:09.00,Default,特效\n");
    const QString vtt =
        put(QStringLiteral("网页.vtt"), "WEBVTT\n\n00:00.000 --> 00:09.000\n第三行\n");
    std::array<std::uint32_t, 16> palette{};
    palette[1] = 0xff0000;
    // Below the picture's number, which the test reads.
    const VobSubPair pair = writeVobSub(media::width, media::height, palette,
                                        {filledRectangle(0, 100, 170, 64, 24, 1, 800)});
    QVERIFY(!put(QStringLiteral("图像.sub"), pair.sub).isEmpty());
    const QString idx = put(QStringLiteral("图像.idx"), pair.idx);
    QVERIFY(!srt.isEmpty() && !ass.isEmpty() && !vtt.isEmpty() && !idx.isEmpty());

    ScriptSettings settings = mainTabOver(clip(Kind::H264Aac));
    settings.subtitle1 = textSubFragment(srt);
    settings.subtitle2 = textSubFragment(ass);
    settings.subtitle3 = textSubFragment(vtt);
    settings.vobSub = vobSubFragment(idx);
    const QString text = composeScript(settings).text;
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("预览用.AVS"), text)),
             qPrintable(client.lastError() + QStringLiteral("\n") + text));
    QCOMPARE(frameCount(client), media::frames);
    QVERIFY(showFrame(client, 50));
    QCOMPARE(pictureOnScreen(client), 50);
    // The VobSub row's red, through YV12 and back.
    const uint red = client.request(QStringLiteral("pixel 130 180")).mid(1).toUInt(nullptr, 16);
    QVERIFY2((red >> 16) >= 0xe0 && (red & 0xffff) <= 0x2020, qPrintable(QString::number(red, 16)));
    // The text rows' letters at the bottom: the same frame of the script without them differs
    // there.
    ScriptSettings plain = settings;
    plain.subtitle1 = plain.subtitle2 = plain.subtitle3 = plain.vobSub = QString();
    PreviewClient without(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(without.open(script(QStringLiteral("plain.avs"), composeScript(plain).text)),
             qPrintable(without.lastError()));
    QVERIFY(showFrame(without, 50));
    int differ = 0;
    for (int y = media::height - 30; y < media::height; y += 3) {
        for (int x = 0; x < media::width; x += 3)
            differ += greyAt(client, x, y) != greyAt(without, x, y) ? 1 : 0;
    }
    QVERIFY2(differ > 20, qPrintable(QString::number(differ)));
    without.close();
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) > 52);
    client.pause();
}

// The generated script with its bottom cropped, doubled and trimmed, mounted as the main window
// mounts it and told its source as the main window tells it: Tab shows the whole picture of the
// file at the same moment, in the source's own size, and Tab again the result at the moment the
// source stood on.
void TestSources::generatedScriptSwitchesToItsSource()
{
    ScriptSettings settings = mainTabOver(clip(Kind::H264Aac));
    settings.crop = QStringLiteral("crop(0,0,-0,-40)");
    settings.resize = QStringLiteral("LanczosResize(640,400)");
    settings.trim = QStringLiteral("Trim(10,0)");
    const GeneratedScript generated = composeScript(settings);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("预览用.AVS"), generated.text)),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::source,
                 QString::number(generated.sourceFirst) + QLatin1Char('\t') +
                     preview::escapedBytes(toCodePage(generated.source))),
             QStringLiteral("ok"));
    QVERIFY(showFrame(client, 20));
    QCOMPARE(doubledPictureOnScreen(client), 30);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("640 420"));
    const QString place = ask(client, preview::command::windowAt);

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(ask(client, preview::command::showing), QStringLiteral("source"),
                              20000);
    QVERIFY(
        QTest::qWaitFor([&] { return client.request(QStringLiteral("painted")) == "30"; }, 10000));
    QCOMPARE(pictureOnScreen(client), 30);
    // The window keeps its size, the whole picture fitted into it.
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("640 420"));
    QCOMPARE(ask(client, preview::command::windowAt), place);
    QVERIFY(position(client).title.contains(QStringLiteral(" - 源视频 - 30/100 - ")));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Right")), QStringLiteral("ok"));
    QVERIFY(
        QTest::qWaitFor([&] { return client.request(QStringLiteral("painted")) == "31"; }, 10000));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QCOMPARE(ask(client, preview::command::showing), QStringLiteral("result"));
    QVERIFY(
        QTest::qWaitFor([&] { return client.request(QStringLiteral("painted")) == "21"; }, 10000));
    QCOMPARE(doubledPictureOnScreen(client), 31);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("640 420"));
    QCOMPARE(ask(client, preview::command::windowAt), place);
    QVERIFY(position(client).title.contains(QStringLiteral(" - 结果 - 21/90 - ")));
}

// The help page's example: two clips opened with fps=23.976 and convertfps=true, each with its
// .ass burnt in, joined with "+".
void TestSources::helpPageExamplePlays()
{
    const QString second = m_media + QStringLiteral("/clip2.avi");
    QVERIFY(QFile::copy(clip(Kind::MjpegPcm), second));
    const QString ass = m_media + QStringLiteral("/clip.ass");
    QVERIFY(putFile(ass, "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, "
                         "End, Style, Text\nDialogue: 0,0:00:00.00,0:00:09.00,Default,字幕\n"));
    const QString text =
        QStringLiteral("LoadPlugin(\"%4/VSFilter.dll\")\r\n"
                       "A=DirectShowSource(\"%1\",fps=23.976, convertfps=true).ConvertToYV12()"
                       ".TextSub(\"%3\")\r\n\r\n"
                       "B=DirectShowSource(\"%2\",fps=23.976, convertfps=true).ConvertToYV12()"
                       ".TextSub(\"%3\")\r\n\r\n"
                       "final=A+B\r\nreturn final\r\n");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(withPlugin(QStringLiteral("help.avs"),
                                    text.arg(clip(Kind::MjpegPcm), second, ass, lpFolder()))),
             qPrintable(client.lastError()));
    const int each = static_cast<int>(std::ceil(media::seconds * 23.976));
    QCOMPARE(frameCount(client), 2 * each);
    QVERIFY(showFrame(client, each + 50));
    QCOMPARE(pictureOnScreen(client), pictureAt(50, 23.976));
    QCOMPARE(audioState(client).rate, media::sampleRate);
}

// Forwards frame by frame, backwards, and at random, as the keys and the slider move: the
// picture is always the one of that number, never a neighbour of the key frame it was found by.
void TestSources::everyPictureByItsNumber()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(
                 withPlugin(QStringLiteral("exact.avs"),
                            QStringLiteral("DirectShowSource(\"%1\")\n").arg(clip(Kind::H264Aac)))),
             qPrintable(client.lastError()));
    QCOMPARE(frameCount(client), media::frames);
    QList<int> road;
    for (int n = 20; n < 30; ++n)
        road << n;
    for (int n = 60; n > 45; --n)
        road << n;
    QRandomGenerator random(27);
    for (int i = 0; i < 15; ++i)
        road << random.bounded(media::frames);
    for (const int n : road) {
        QVERIFY(showFrame(client, n));
        QCOMPARE(pictureOnScreen(client), n);
    }
}

// AVISource with several files: one clip, one after the other; audio=false, no sound. The second
// file's name holds double quotes, which a script writes inside triple ones.
void TestSources::aviSourceJoinsItsFiles()
{
    const QString second = m_media + QStringLiteral("/第二段 \"引号\".avi");
    QVERIFY(QFile::copy(clip(Kind::MjpegPcm), second));
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(withPlugin(QStringLiteral("joined.avs"),
                               QStringLiteral("AVISource(\"%1\", \"\"\"%2\"\"\", audio=false)\n")
                                   .arg(clip(Kind::MjpegPcm), second))),
        qPrintable(client.lastError()));
    QCOMPARE(frameCount(client), 2 * media::frames);
    QCOMPARE(ask(client, preview::command::audio), QStringLiteral("none"));
    for (const int n : {media::frames - 1, media::frames, 2 * media::frames - 1}) {
        QVERIFY(showFrame(client, n));
        QCOMPARE(pictureOnScreen(client), n % media::frames);
    }
}

void TestSources::everyPixelTypeGivesTheUprightPicture_data()
{
    QTest::addColumn<QString>("pixelType");
    for (const char* type : {"YV12", "YV16", "YV24", "YUY2", "RGB32", "RGB24", "AUTO"})
        QTest::newRow(type) << QString::fromLatin1(type);
}

// pixel_type as AviSynth names its layouts: each gives the same picture, upright (AviSynth keeps
// RGB bottom-up), and the preview converts it for the screen.
void TestSources::everyPixelTypeGivesTheUprightPicture()
{
    QFETCH(QString, pixelType);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(withPlugin(QStringLiteral("%1.avs").arg(pixelType),
                                    QStringLiteral("AVISource(\"%1\", pixel_type=\"%2\")\n")
                                        .arg(clip(Kind::MjpegPcm), pixelType))),
             qPrintable(client.lastError()));
    QCOMPARE(pictureOnScreen(client), 0);
    QVERIFY(showFrame(client, 78));
    QCOMPARE(pictureOnScreen(client), 78);
}

void TestSources::fullRangePicturesComeInAviSynthsRange_data()
{
    QTest::addColumn<QString>("pixelType");
    for (const char* type : {"YV12", "YV16", "YV24", "YUY2", "RGB32", "RGB24"})
        QTest::newRow(type) << QString::fromLatin1(type);
}

// AviSynth's YUV has no range of its own: 16-235 is black to white, which its conversions to RGB
// (the preview's among them) assume. A camera's MJPEG spans 0-255, so its YUV must be brought into
// that range, as the RGB layouts already are, or every grey comes out too light or too dark.
void TestSources::fullRangePicturesComeInAviSynthsRange()
{
    QFETCH(QString, pixelType);
    const QString greys = clip(Kind::FullRangeGreys);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(withPlugin(
                 QStringLiteral("greys-%1.avs").arg(pixelType),
                 QStringLiteral("AVISource(\"%1\", pixel_type=\"%2\")\n").arg(greys, pixelType))),
             qPrintable(client.lastError()));
    const int dark = greyAt(client, 8, 24);
    const int light = greyAt(client, 56, 24);
    QVERIFY2(std::abs(dark - media::darkGrey) <= 3 && std::abs(light - media::lightGrey) <= 3,
             qPrintable(QStringLiteral("greys %1 and %2").arg(dark).arg(light)));
    if (pixelType.startsWith(QLatin1String("RGB")))
        return;
    // The samples themselves: a grey's chroma is 128 in either range, its luma 16 + 219/255 of
    // the file's.
    QCOMPARE(client.request(QStringLiteral("mouse hover 56 24")), QStringLiteral("ok"));
    const QRegularExpressionMatch samples =
        QRegularExpression(QStringLiteral("Y (\\d+)  U (\\d+)  V (\\d+)"))
            .match(client.request(QStringLiteral("readout")));
    QVERIFY(samples.hasMatch());
    QVERIFY2(std::abs(samples.captured(1).toInt() - (16 + media::lightGrey * 219 / 255)) <= 2,
             qPrintable(samples.captured(0)));
    QCOMPARE(samples.captured(2), QStringLiteral("128"));
    QCOMPARE(samples.captured(3), QStringLiteral("128"));
}

// The .mkv's pictures 0-9 last 0.1 s, 10-29 0.04 s. At 20 fps with convertfps each of the first
// ten is shown twice and every fifth of the rest is dropped; with fps alone the 30 pictures are
// the 30 frames, played at 20 a second.
void TestSources::convertFpsRepeatsAndDropsByTime()
{
    QList<int> expected;
    for (int n = 0; n < 10; ++n)
        expected << n << n;
    expected << 10 << 11 << 12 << 13 << 15 << 16 << 17 << 18 << 20 << 21 << 22 << 23 << 25 << 26
             << 27 << 28;
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(withPlugin(QStringLiteral("converted.avs"),
                                    QStringLiteral("DirectShowSource(\"%1\", fps=20, "
                                                   "convertfps=true)\n")
                                        .arg(clip(Kind::Variable)))),
             qPrintable(client.lastError()));
    QCOMPARE(frameCount(client), expected.size());
    QList<int> shown;
    for (int n = 0; n < expected.size(); ++n) {
        QVERIFY(showFrame(client, n));
        shown << pictureOnScreen(client);
    }
    QCOMPARE(shown, expected);

    QVERIFY2(client.open(withPlugin(
                 QStringLiteral("relabelled.avs"),
                 QStringLiteral("DirectShowSource(\"%1\", fps=20)\n").arg(clip(Kind::Variable)))),
             qPrintable(client.lastError()));
    QCOMPARE(frameCount(client), 30);
    QVERIFY(showFrame(client, 27));
    QCOMPARE(pictureOnScreen(client), 27);
    QCOMPARE(position(client).title.section(QStringLiteral(" - "), 2),
             QStringLiteral("0:00:01.350"));
}

void TestSources::soundFollowsEverySeek_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("function");
    QTest::addColumn<double>("tolerance"); // of a sample, against the tone's amplitude 0.5
    QTest::newRow("PCM, AVISource") << Kind::MjpegPcm << "AVISource" << 1e-3;
    QTest::newRow("AAC, DirectShowSource") << Kind::H264Aac << "DirectShowSource" << 0.05;
}

// Played, paused, moved and played again: what the sound output received is the tone from the
// first frame's sample, then from the new frame's, with nothing of the old place after the seek.
void TestSources::soundFollowsEverySeek()
{
    QFETCH(Kind, kind);
    QFETCH(QString, function);
    QFETCH(double, tolerance);
    const QString heard = m_scripts.path(QStringLiteral("heard %1.pcm").arg(function));
    const auto restore = soundOutput(QStringLiteral("memory:") + heard);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(withPlugin(QStringLiteral("sound.avs"),
                                    QStringLiteral("%1(\"%2\")\n").arg(function, clip(kind)))),
             qPrintable(client.lastError()));
    const AudioState opened = audioState(client);
    QCOMPARE(opened.rate, media::sampleRate);
    QCOMPARE(opened.channels, media::channels);

    constexpr int perFrame = media::sampleRate / media::fps;
    constexpr int target = 61; // 61 frames' samples are no whole number of the tone's periods
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 10);
    client.pause();
    const qint64 before = audioState(client).delivered;
    QVERIFY(showFrame(client, target));
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= target + 10);
    client.pause();
    const qint64 end = audioState(client).delivered;

    const QVector<double> values = readPcm(heard, opened.format);
    QCOMPARE(values.size(), end * media::channels);
    // AAC's first samples are its encoder's run-up.
    const qint64 from = kind == Kind::H264Aac ? 1100 : 0;
    for (qint64 i = from; i < end; ++i) {
        const qint64 sample = i < before ? i : target * perFrame + (i - before);
        for (int c = 0; c < media::channels; ++c) {
            const double value = values[i * media::channels + c];
            if (std::abs(value - media::tone(sample)) > tolerance)
                QFAIL(qPrintable(QStringLiteral("heard sample %1 (the clip's %2, %3 after the "
                                                "seek's place): %4, not %5")
                                     .arg(i)
                                     .arg(sample)
                                     .arg(i - before)
                                     .arg(value)
                                     .arg(media::tone(sample))));
        }
    }
}

void TestSources::badInputsSayWhatIsWrong_data()
{
    QTest::addColumn<QString>("file"); // in the media folder; made by the test
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("call"); // %1 the file's path
    QTest::addColumn<QString>("what");

    QTest::newRow("missing") << "不存在.mp4" << QByteArray() << "DirectShowSource(\"%1\")"
                             << "文件不存在";
    QTest::newRow("empty") << "空.mp4" << QByteArray("") << "DirectShowSource(\"%1\")"
                           << "文件是空的";
    QTest::newRow("not video") << "文字.mp4" << QByteArray("这不是视频。\n").repeated(200)
                               << "AVISource(\"%1\")"
                               << "无法识别的文件格式";
    QTest::newRow("a folder") << "" << QByteArray() << "AVISource(\"%1\")"
                              << "这是一个文件夹";
    QTest::newRow("fps 0") << "片段.avi" << QByteArray()
                           << "DirectShowSource(\"%1\", 0, convertFPS=True)"
                           << "fps 必须大于 0，给出的是 0";
    QTest::newRow("fps below 0") << "片段.avi" << QByteArray()
                                 << "DirectShowSource(\"%1\", fps=-25)"
                                 << "fps 必须大于 0，给出的是 -25";
    QTest::newRow("MPEG2Source on a video file")
        << "片段.avi" << QByteArray() << "MPEG2Source(\"%1\")"
        << "不是 DVD 工程文件（.d2v）";
}

// Each message names the function, the file and what is wrong, and the preview goes on serving.
void TestSources::badInputsSayWhatIsWrong()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, call);
    QFETCH(QString, what);
    const QString path = file.isEmpty() ? m_media : m_media + QLatin1Char('/') + file;
    if (!bytes.isNull()) {
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(bytes);
    }
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString scriptPath = withPlugin(QStringLiteral("bad.avs"), call.arg(path) + '\n');
    QVERIFY(!client.open(scriptPath));
    const QString function = call.section(QLatin1Char('('), 0, 0);
    const QString error = client.lastError();
    QVERIFY2(error.startsWith(QStringLiteral("%1: \"%2\"：").arg(function, path)) &&
                 error.contains(what) &&
                 error.endsWith(QStringLiteral("(%1, line 2)").arg(scriptPath)),
             qPrintable(error));
    const qint64 process = client.processId();
    QVERIFY2(
        client.open(withPlugin(QStringLiteral("good.avs"),
                               QStringLiteral("AVISource(\"%1\")\n").arg(clip(Kind::MjpegPcm)))),
        qPrintable(client.lastError()));
    QCOMPARE(client.processId(), process);
}

// A file cut off halfway opens, and plays up to where it ends.
void TestSources::truncatedFilePlaysToItsEnd()
{
    QFile whole(clip(Kind::MjpegPcm));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QString cut = m_media + QStringLiteral("/截断.avi");
    QFile half(cut);
    QVERIFY(half.open(QIODevice::WriteOnly));
    half.write(whole.read(whole.size() / 2));
    half.close();

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(withPlugin(QStringLiteral("cut.avs"),
                                    QStringLiteral("DirectShowSource(\"%1\")\n").arg(cut))),
             qPrintable(client.lastError()));
    const int frames = frameCount(client);
    QVERIFY2(frames > media::frames / 4 && frames < media::frames,
             qPrintable(QString::number(frames)));
    QVERIFY(showFrame(client, frames - 1));
    QCOMPARE(pictureOnScreen(client), frames - 1);
    QVERIFY(showFrame(client, frames / 2));
    QVERIFY(client.play());
    QTRY_COMPARE_WITH_TIMEOUT(client.mode(), Mode::Stopped, 10000);
    QCOMPARE(frameOnScreen(client), frames - 1);
}

QTEST_MAIN(TestSources)
#include "tst_sources.moc"
