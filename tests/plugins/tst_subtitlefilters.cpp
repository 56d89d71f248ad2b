// TextSub and VobSub from LP/VSFilter.dll, loaded by the real AviSynth+ in this process, on clips
// of AviSynth's own filters: which frames show an event, every kind of subtitle file and text
// encoding, every pixel format, VobSub pairs, and the bad inputs, each named in AviSynth's error.

#include "tests/plugins/avisynthhost.h"
#include "tests/plugins/realengine.h"
#include "tests/plugins/vobsubwriter.h"
#include "tests/support/filebytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace morvane;
using namespace morvane::test;

namespace {

const QByteArray chineseSrt("1\r\n00:00:01,000 --> 00:00:04,000\r\n你好世界，字幕\r\n\r\n");

struct Rgb
{
    int r, g, b;
};

// Picture pixel (x, y) of an RGB32 frame as AviSynth stores it, bottom row first.
Rgb pixel(const QByteArray& frame, int width, int height, int x, int y)
{
    // AviSynth keeps RGB32 rows bottom up, so picture row y is stored row height - 1 - y, and each
    // row is taken as exactly width * 4 bytes with no padding. For example, with width 640 and
    // height 360, pixel (0, 0) starts at byte 359 * 640 * 4 = 919040.
    const auto* p = reinterpret_cast<const unsigned char*>(frame.constData()) +
                    (qsizetype(height - 1 - y) * width + x) * 4;
    // The stored byte order is blue, green, red, then alpha, so red is the third byte.
    return Rgb{p[2], p[1], p[0]};
}

// The picture rows [top, bottom) of an RGB32 frame.
QByteArray rows(const QByteArray& frame, int width, int height, int top, int bottom)
{
    // Picture rows [top, bottom) are the stored rows [height - bottom, height - top), which lie
    // next to each other in memory. With height 360, rows 0 to 180 start at stored row 180. The
    // qsizetype casts keep the byte counts from being computed in int.
    return frame.mid(qsizetype(height - bottom) * width * 4, qsizetype(bottom - top) * width * 4);
}

// Counts the pixels in picture rows [top, bottom), across the full width, that pass `test`.
int countPixels(const QByteArray& frame, int width, int height, int top, int bottom,
                bool (*test)(Rgb))
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
            count += test(pixel(frame, width, height, x, y)) ? 1 : 0;
    return count;
}

bool isRed(Rgb c)
{
    // The thresholds are loose, so that a colour that went through a YUV conversion or an
    // antialiased edge still counts.
    return c.r > 180 && c.g < 80 && c.b < 80;
}

bool isWhite(Rgb c)
{
    return c.r > 220 && c.g > 220 && c.b > 220;
}

QByteArray gbk(const QString& text)
{
    // GB18030 encodes every character GBK has to the same bytes as GBK, so this yields a GBK file
    // for the test's Chinese text.
    return QStringEncoder("GB18030").encode(text);
}

} // namespace

// Every test loads VSFilter.dll into a host in this process, opens a script and compares its frame
// with the same clip without subtitles.
class TstSubtitleFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void eventFrames_data();
    void eventFrames();
    void encodingsGiveTheSameFrames_data();
    void encodingsGiveTheSameFrames();
    void everyFormat_data();
    void everyFormat();
    void assStyleAtTheTopInRed_data();
    void assStyleAtTheTopInRed();
    void vobSub_data();
    void vobSub();
    void badInputs_data();
    void badInputs();
    void renderWhatCanBeRendered_data();
    void renderWhatCanBeRendered();
    void manyEvents();

private:
    QString file(const QString& name, const QByteArray& bytes);
    QString textSub(const QString& clip, const QString& path, const QString& more = {});
    QByteArray frameOf(const QString& script, int n);

    // The temporary folder is the engine's home folder and also holds the subtitle folder, so both
    // are removed together.
    QTemporaryDir m_dir;
    QString m_folder; // Chinese-named, as users' folders are
    // The LoadPlugin line that starts every script; it names the build's LP folder.
    QString m_load;
    // The host is built in initTestCase, because the engine library is known only once the
    // environment variable has been read.
    std::unique_ptr<AvisynthHost> m_host;
};

void TstSubtitleFilters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // This must run before the host loads the engine. Setting HOME and clearing LD_LIBRARY_PATH
    // first limits autoloading to the engine's own plug-ins.
    const QString library = realEngineInProcess(m_dir.path());
    if (library.isEmpty())
        QSKIP("MORVANE_REAL_AVISYNTH is not set: test.sh builds the real AviSynth+ and sets it");
    // The folder name has a space and non-ASCII characters, so every path the filters open goes
    // through that handling.
    m_folder = m_dir.filePath(QStringLiteral("字幕 文件夹"));
    QVERIFY(QDir().mkpath(m_folder));
    m_host = std::make_unique<AvisynthHost>(library);
    QVERIFY2(m_host->isReady(), qPrintable(m_host->why()));
    m_load = QStringLiteral("LoadPlugin(\"%1/VSFilter.dll\")\n").arg(lpFolder());
}

// Writes `bytes` to `name` in the subtitle folder and returns the full path. qFatal stops the
// whole program, because later frame comparisons would mean nothing without the file.
QString TstSubtitleFilters::file(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(m_folder).filePath(name);
    if (!putFile(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString TstSubtitleFilters::textSub(const QString& clip, const QString& path, const QString& more)
{
    // `more` goes inside the call's parentheses, e.g. ", 134" for a charset. The result ends in a
    // newline, so callers append a next filter directly, while a bare `m_load + clip` needs "\n"
    // before one.
    return m_load + clip + QStringLiteral("\nTextSub(\"%1\"%2)\n").arg(path, more);
}

QByteArray TstSubtitleFilters::frameOf(const QString& script, int n)
{
    // Each call reopens the host with the new script. An open that fails logs the engine's error
    // and returns an empty frame, which the caller's check rejects.
    QString error;
    if (!m_host->open(script, error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return m_host->frame(n);
}

// An event from 1.000 s to 4.000 s is on the frames that start within that time: 25 to 99 at
// 25 fps, 24 to 95 at 23.976.
void TstSubtitleFilters::eventFrames_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("shown");

    // At 25 fps frame n starts at n * 40 ms: frame 24 at 960 ms is before the event, frame 25 at
    // 1000 ms is the first shown, and frame 100 at exactly 4000 ms is past the end.
    QTest::newRow("25 fps, 24") << "fps=25" << 24 << false;
    QTest::newRow("25 fps, 25") << "fps=25" << 25 << true;
    QTest::newRow("25 fps, 99") << "fps=25" << 99 << true;
    QTest::newRow("25 fps, 100") << "fps=25" << 100 << false;
    // At 24000/1001, frame 24 starts at 1001.0 ms and frame 96 at 4004.0 ms.
    QTest::newRow("23.976 fps, 23") << "fps=24000, fps_denominator=1001" << 23 << false;
    QTest::newRow("23.976 fps, 24") << "fps=24000, fps_denominator=1001" << 24 << true;
    QTest::newRow("23.976 fps, 95") << "fps=24000, fps_denominator=1001" << 95 << true;
    QTest::newRow("23.976 fps, 96") << "fps=24000, fps_denominator=1001" << 96 << false;
}

void TstSubtitleFilters::eventFrames()
{
    QFETCH(QString, rate);
    QFETCH(int, frame);
    QFETCH(bool, shown);

    // A blank clip of 200 frames. With the rate left out the frame would be blank whether the
    // event shows or not, so any difference from the plain frame is the subtitle.
    const QString clip =
        QStringLiteral("BlankClip(length=200, width=320, height=240, pixel_type=\"RGB32\", %1)")
            .arg(rate);
    const QString srt = file(QStringLiteral("times.srt"), chineseSrt);
    const QByteArray plain = frameOf(m_load + clip, frame);
    const QByteArray subtitled = frameOf(textSub(clip, srt), frame);
    // Both frames must exist, or two failed opens would compare equal and pass a row whose `shown`
    // is false.
    QVERIFY(!plain.isEmpty() && !subtitled.isEmpty());
    QCOMPARE(subtitled != plain, shown);
}

// The same subtitle in each encoding a Chinese subtitle file comes in gives the same frame; the
// frame differs from the clip only where the subtitle is; a frame outside the event is the clip's.
void TstSubtitleFilters::encodingsGiveTheSameFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charset");

    // Every encoding starts from the same characters, decoded once from the UTF-8 bytes.
    const QString text = QString::fromUtf8(chineseSrt);
    // The mark FF FE is followed by the string's raw UTF-16 code units, in the host's byte order.
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // An empty charset adds no argument: the filter must tell the encoding from the mark or from
    // the bytes.
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF") + chineseSrt << QString();
    QTest::newRow("UTF-16 LE") << utf16 << QString();
    QTest::newRow("GBK") << gbk(text) << QString();
    // 134 and 136 are the Windows GDI charset numbers for GB2312 and Chinese Big5, passed as
    // TextSub's second argument.
    QTest::newRow("GBK, charset 134") << gbk(text) << QStringLiteral(", 134");
    QTest::newRow("Big5, charset 136")
        << QByteArray(QStringEncoder("Big5").encode(text)) << QStringLiteral(", 136");
}

void TstSubtitleFilters::encodingsGiveTheSameFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charset);

    // These must match the width and height written in the clip below.
    constexpr int w = 640;
    constexpr int h = 360;
    const QString clip = QStringLiteral("BlankClip(length=200, width=640, height=360, "
                                        "pixel_type=\"RGB32\", fps=25, color=$204060)");
    // Frame 50 at 25 fps is 2000 ms, inside the event. Frame 10 (400 ms), below, is outside it and
    // must equal the plain clip.
    const QByteArray plain = frameOf(m_load + clip, 50);
    const QByteArray utf8 =
        frameOf(textSub(clip, file(QStringLiteral("utf8.srt"), chineseSrt)), 50);
    QVERIFY(!plain.isEmpty());
    QVERIFY(utf8 != plain);
    // Only the bottom part of the picture changes, and it changes to white letters.
    QCOMPARE(rows(utf8, w, h, 0, h / 2), rows(plain, w, h, 0, h / 2));
    // More than 200 white pixels in the bottom half show that letters were drawn there.
    QVERIFY(countPixels(utf8, w, h, h / 2, h, isWhite) > 200);

    const QString path = file(QStringLiteral("encoded.srt"), bytes);
    // The encoded file must give byte for byte the frame of the UTF-8 file.
    QCOMPARE(frameOf(textSub(clip, path, charset), 50), utf8);
    QCOMPARE(frameOf(textSub(clip, path, charset), 10), plain);
}

// Each pixel format the script's colour-space list makes, and odd sizes: the letters land at the
// bottom, white, and nothing above them changes.
void TstSubtitleFilters::everyFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    QTest::newRow("YV12") << "YV12" << 640 << 360;
    // 322x242 gives 161x121 chroma planes, both odd. YUY2 needs an even width, so only its height
    // is odd.
    QTest::newRow("YV12, odd chroma") << "YV12" << 322 << 242;
    QTest::newRow("YUY2") << "YUY2" << 642 << 361;
    QTest::newRow("RGB24, odd") << "RGB24" << 641 << 361;
    QTest::newRow("RGB32, odd") << "RGB32" << 641 << 361;
}

void TstSubtitleFilters::everyFormat()
{
    QFETCH(QString, format);
    QFETCH(int, width);
    QFETCH(int, height);

    const QString clip = QStringLiteral("BlankClip(length=100, width=%1, height=%2, "
                                        "pixel_type=\"%3\", fps=25, color=$204060)")
                             .arg(width)
                             .arg(height)
                             .arg(format);
    const QString srt = file(QStringLiteral("format.srt"), chineseSrt);
    // Both frames are converted to RGB32, so that pixel, rows and countPixels read every format
    // alike.
    const QByteArray plain = frameOf(m_load + clip + "\nConvertToRGB32()", 50);
    const QByteArray subtitled = frameOf(textSub(clip, srt) + "ConvertToRGB32()", 50);
    QVERIFY(!plain.isEmpty() && !subtitled.isEmpty());
    QCOMPARE(rows(subtitled, width, height, 0, height / 2),
             rows(plain, width, height, 0, height / 2));
    // The white-pixel count scales with the picture: for 641x361 it must exceed 115.
    QVERIFY(countPixels(subtitled, width, height, height / 2, height, isWhite) >
            width * height / 2000);
}

// An ASS style that puts red text at the top: red pixels in the top third only, in every format
// (a YUV clip gets red through BT.601, which ConvertToRGB32 reads back).
void TstSubtitleFilters::assStyleAtTheTopInRed_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("RGB32") << "RGB32";
    QTest::newRow("RGB24") << "RGB24";
    QTest::newRow("YUY2") << "YUY2";
    QTest::newRow("YV12") << "YV12";
}

void TstSubtitleFilters::assStyleAtTheTopInRed()
{
    QFETCH(QString, format);

    constexpr int w = 640;
    constexpr int h = 360;
    // The Top style's PrimaryColour &H000000FF is pure red in ASS's AABBGGRR order, and Alignment
    // 8 puts the text at the top centre. The font name does not exist, so the renderer must fall
    // back to another font. PlayRes equals the clip size, so style coordinates map one to one.
    const QByteArray ass =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
        "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
        "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, "
        "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
        "Style: Top,No Such Font,40,&H000000FF,&H0000FFFF,&H00000000,&H00000000,-1,0,0,0,100,"
        "100,0,0,1,0,0,8,10,10,10,1\n\n"
        "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
        "Text\nDialogue: 0,0:00:01.00,0:00:04.00,Top,,0,0,0,,红色字幕 Red\n";
    const QString clip = QStringLiteral("BlankClip(length=100, width=640, height=360, "
                                        "pixel_type=\"%1\", fps=25)")
                             .arg(format);
    // Frame 50 is at 2 s, inside the event from 1 s to 4 s.
    const QByteArray frame =
        frameOf(textSub(clip, file(QStringLiteral("top.ass"), ass)) + "ConvertToRGB32()", 50);
    QVERIFY(!frame.isEmpty());
    // More than 300 red pixels in the top third, and none anywhere below it.
    QVERIFY(countPixels(frame, w, h, 0, h / 3, isRed) > 300);
    QCOMPARE(countPixels(frame, w, h, h / 3, h, isRed), 0);
}

// The tests' own VobSub pair: each picture at its time and place in its palette's colour; the
// argument names the .idx, the .sub, or neither extension.
void TstSubtitleFilters::vobSub_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("shown");

    // Frame 24 at 960 ms is before the picture's start at 1000 ms.
    QTest::newRow(".idx, before") << "pair.idx"
                                  << "RGB32" << 24 << false;
    QTest::newRow(".idx, first frame") << "pair.idx"
                                       << "RGB32" << 25 << true;
    // Shown for 176 ticks of 1024/90000 s: to 3002 ms, so frame 75 (3000 ms) is its last.
    QTest::newRow(".idx, last frame") << "pair.idx"
                                      << "RGB32" << 75 << true;
    // Frame 76, at 3040 ms, is past the 3002 ms end.
    QTest::newRow(".idx, after") << "pair.idx"
                                 << "RGB32" << 76 << false;
    QTest::newRow(".sub") << "pair.sub"
                          << "RGB32" << 50 << true;
    QTest::newRow("no extension") << "pair"
                                  << "RGB32" << 50 << true;
    QTest::newRow("YV12") << "pair.idx"
                          << "YV12" << 50 << true;
    QTest::newRow("YUY2") << "pair.idx"
                          << "YUY2" << 50 << true;
    QTest::newRow("RGB24") << "pair.idx"
                           << "RGB24" << 50 << true;
}

void TstSubtitleFilters::vobSub()
{
    QFETCH(QString, argument);
    QFETCH(QString, format);
    QFETCH(int, frame);
    QFETCH(bool, shown);

    constexpr int w = 720;
    constexpr int h = 480;
    // Every palette entry is black except entry 5, which is red.
    std::array<std::uint32_t, 16> palette{};
    palette[5] = 0xff0000;
    // As the checks below bear out, the picture starts at 1000 ms and sits at (100, 380). It is
    // 64x20 in palette entry 5 and lasts 176 ticks.
    const VobSubPair pair =
        writeVobSub(w, h, palette, {filledRectangle(1000, 100, 380, 64, 20, 5, 176)});
    // Both files are rewritten for every row; `argument` only chooses which name VobSub is given.
    file(QStringLiteral("pair.idx"), pair.idx);
    file(QStringLiteral("pair.sub"), pair.sub);
    const QString clip = QStringLiteral("BlankClip(length=100, width=720, height=480, "
                                        "pixel_type=\"%1\", fps=25, color=$204060)")
                             .arg(format);
    const QByteArray plain = frameOf(m_load + clip + "\nConvertToRGB32()", frame);
    const QByteArray subtitled = frameOf(m_load + clip +
                                             QStringLiteral("\nVobSub(\"%1\")\nConvertToRGB32()")
                                                 .arg(QDir(m_folder).filePath(argument)),
                                         frame);
    QVERIFY(!plain.isEmpty() && !subtitled.isEmpty());
    // Outside its time the picture must leave the frame exactly as the clip has it.
    if (!shown) {
        QCOMPARE(subtitled, plain);
        return;
    }
    // The rectangle, inside and out. Converting YUV to RGB blends the chroma of its edges.
    const int red = countPixels(subtitled, w, h, 380, 400, isRed);
    const bool rgb = format.startsWith(u"RGB");
    QVERIFY2(rgb ? red == 64 * 20 : red >= 62 * 20 && red <= 64 * 20,
             qPrintable(QString::number(red)));
    // The interior, one pixel in from each edge, must be red in every format.
    for (int y = 381; y < 399; ++y)
        for (int x = 101; x < 163; ++x)
            QVERIFY(isRed(pixel(subtitled, w, h, x, y)));
    // Rows above 376 keep four rows of margin over the picture's top at 380, for chroma that
    // spreads upward.
    QCOMPARE(rows(subtitled, w, h, 0, 376), rows(plain, w, h, 0, 376));
    // Only RGB32 keeps the palette colour unconverted, so its corner pixel must be exact red.
    if (format == u"RGB32") {
        const Rgb corner = pixel(subtitled, w, h, 100, 380);
        QVERIFY(corner.r == 255 && corner.g == 0 && corner.b == 0);
    }
}

// Files that cannot be shown at all: AviSynth's error names the file and the fault.
void TstSubtitleFilters::badInputs_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("fault");

    // 64 KiB of mixed byte values, which no text format can read.
    QByteArray binary;
    for (int i = 0; i < 65536; ++i)
        binary += char((i * 7919 + i / 256) % 256);
    const QString folder = m_dir.filePath(QStringLiteral("字幕 文件夹"));
    const auto path = [&](const QString& name) { return QDir(folder).filePath(name); };
    // The data function creates the subtitle folder itself before writing the bad files into it.
    QDir().mkpath(folder);
    putFile(path(QStringLiteral("empty.srt")), {});
    putFile(path(QStringLiteral("binary.srt")), binary);
    putFile(path(QStringLiteral("binary.ass")), binary);
    putFile(path(QStringLiteral("prose.srt")), "Just some words,\nnothing timed.\n");
    putFile(path(QStringLiteral("prose.ass")), "Just some words,\nnothing timed.\n");
    std::array<std::uint32_t, 16> palette{};
    palette[1] = 0xffffff;
    // Noise, so that the picture spans several packs and half the .sub holds half of it.
    VobSubPicture noise = filledRectangle(1000, 0, 0, 300, 200, 1, 100);
    for (size_t i = 0; i < noise.pixels.size(); ++i)
        noise.pixels[i] = std::uint8_t((i * 7 + i / 13) % 4);
    const VobSubPair pair = writeVobSub(720, 480, palette, {noise});
    putFile(path(QStringLiteral("alone.idx")), pair.idx);
    putFile(path(QStringLiteral("cut.idx")), pair.idx);
    // Only the first half of the .sub, which cuts a picture short.
    putFile(path(QStringLiteral("cut.sub")), pair.sub.left(pair.sub.size() / 2));
    putFile(path(QStringLiteral("junk.idx")), binary);
    putFile(path(QStringLiteral("junk.sub")), binary);

    // Each row has the call with the full path put in, that same path, which the error must name,
    // and the fault phrase.
    const auto row = [&](const char* name, const QString& call, const QString& file,
                         const char* fault) {
        QTest::newRow(name) << call.arg(path(file)) << path(file) << QString::fromUtf8(fault);
    };
    row("missing", QStringLiteral("TextSub(\"%1\")"), QStringLiteral("missing.srt"),
        "cannot be opened");
    row("empty", QStringLiteral("TextSub(\"%1\")"), QStringLiteral("empty.srt"), "is empty");
    row("binary named .srt", QStringLiteral("TextSub(\"%1\")"), QStringLiteral("binary.srt"),
        "holds binary data");
    row("binary named .ass", QStringLiteral("TextSub(\"%1\")"), QStringLiteral("binary.ass"),
        "holds binary data");
    row("prose named .srt", QStringLiteral("TextSub(\"%1\")"), QStringLiteral("prose.srt"),
        "holds no subtitles");
    row("prose named .ass", QStringLiteral("TextSub(\"%1\")"), QStringLiteral("prose.ass"),
        "not an ASS or SSA script");
    // An empty name gives the folder's own path, so TextSub is handed a directory.
    row("folder", QStringLiteral("TextSub(\"%1\")"), QString(), "is a folder");
    // alone.idx exists but alone.sub was never written, and the error must name the missing .sub.
    row(".idx without .sub", QStringLiteral("VobSub(\"%1\")"), QStringLiteral("alone.sub"),
        "cannot be opened");
    row(".sub cut short", QStringLiteral("VobSub(\"%1\")"), QStringLiteral("cut.sub"),
        "ends inside a subtitle picture");
    row("no .idx", QStringLiteral("VobSub(\"%1\")"), QStringLiteral("missing.idx"),
        "cannot be opened");
    row("binary .idx", QStringLiteral("VobSub(\"%1\")"), QStringLiteral("junk.idx"),
        "gives no picture size");
}

void TstSubtitleFilters::badInputs()
{
    QFETCH(QString, call);
    QFETCH(QString, named);
    QFETCH(QString, fault);

    QString error;
    // The open must fail on the filter call after a default YV12 blank clip.
    QVERIFY(!m_host->open(m_load + "BlankClip(pixel_type=\"YV12\")\n" + call, error));
    // The error must hold both the full path, with its non-ASCII folder, and the fault phrase.
    QVERIFY2(error.contains(named) && error.contains(fault), qPrintable(error));
}

// Damaged files that still hold something to show: it shows at its time.
void TstSubtitleFilters::renderWhatCanBeRendered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("frame"); // at 25 fps, of a clip a day long

    // The one valid Dialogue line names a Default style that the file never defines, yet it must
    // still show.
    QTest::newRow("ASS with broken sections")
        << "broken.ass"
        << QByteArray("[Script Info]\ngarbage line\nPlayResY: nonsense\n[V4+ Styles]\n"
                      "Format: Name, Fontname\nStyle: broken,,,,\n[Unknown Section]\n\x01\x02\n"
                      "[Events]\nFormat: Layer, Start, End, Style, Text\n"
                      "Dialogue: 0,0:00:01.00,0:00:04.00,Default,shown all the same\n"
                      "Dialogue: broken\n")
        << 50;
    // Frame 30 at 25 fps is 1200 ms, inside the second event, which comes after a later one in the
    // file.
    QTest::newRow("times running backwards")
        << "backwards.srt"
        << QByteArray("1\n00:00:09,000 --> 00:00:10,000\nlater\n\n"
                      "2\n00:00:01,000 --> 00:00:02,000\nearlier\n\n")
        << 30;
    // Frame 450000 is at 18000 s, well inside the event from 1 s to 10 h 1 s. The clip's 2160000
    // frames are one day.
    QTest::newRow("ten hours long")
        << "long.srt" << QByteArray("1\n00:00:01,000 --> 10:00:01,000\nlong\n\n") << 450000;
}

void TstSubtitleFilters::renderWhatCanBeRendered()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, frame);

    const QString clip = QStringLiteral("BlankClip(length=2160000, width=320, height=240, "
                                        "pixel_type=\"YV12\", fps=25)");
    const QByteArray plain = frameOf(m_load + clip, frame);
    const QByteArray subtitled = frameOf(textSub(clip, file(name, bytes)), frame);
    QVERIFY(!plain.isEmpty() && !subtitled.isEmpty());
    // Any difference from the plain frame counts as shown.
    QVERIFY(subtitled != plain);
}

// 100,000 events, one every fifth of a second, each a tenth long: at 10 fps each shows on its
// even frame only, the last as the first.
void TstSubtitleFilters::manyEvents()
{
    QByteArray srt;
    // Formats milliseconds as SRT's HH:MM:SS,mmm: 3723004 becomes 01:02:03,004.
    const auto time = [](qint64 ms) -> QByteArray {
        return QByteArray::number(ms / 3600000).rightJustified(2, '0') + ':' +
               QByteArray::number(ms / 60000 % 60).rightJustified(2, '0') + ':' +
               QByteArray::number(ms / 1000 % 60).rightJustified(2, '0') + ',' +
               QByteArray::number(ms % 1000).rightJustified(3, '0');
    };
    // Event i runs from i * 200 ms to i * 200 + 100 ms; the last, i = 99999, starts at 19999800
    // ms.
    for (int i = 0; i < 100000; ++i)
        srt += QByteArray::number(i + 1) + '\n' + time(i * 200) + " --> " + time(i * 200 + 100) +
               "\nevent " + QByteArray::number(i) + "\n\n";
    const QString path = file(QStringLiteral("many.srt"), srt);
    // At 10 fps frame n starts at n * 100 ms. Even frame 2i is at event i's start, and odd frames
    // fall on an event's end, which is excluded.
    const QString clip = QStringLiteral("BlankClip(length=200000, width=320, height=240, "
                                        "pixel_type=\"RGB32\", fps=10)");
    QString error;
    QVERIFY(m_host->open(m_load + clip, error));
    // A blank clip has the same picture on every frame, so frame 0 stands for all of them.
    const QByteArray plain = m_host->frame(0);
    // Only the opening is timed, and it is logged without a limit.
    QElapsedTimer opening;
    opening.start();
    QVERIFY2(m_host->open(textSub(clip, path), error), qPrintable(error));
    qInfo("100,000 events opened in %lld ms", opening.elapsed());
    QVERIFY(m_host->frame(0) != plain);
    QCOMPARE(m_host->frame(1), plain);
    // Frame 199998 is at 19999800 ms, the last event's start; frame 199999 is at that event's end.
    QVERIFY(m_host->frame(199998) != plain);
    QCOMPARE(m_host->frame(199999), plain);
}

QTEST_APPLESS_MAIN(TstSubtitleFilters)
#include "tst_subtitlefilters.moc"
