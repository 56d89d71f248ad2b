// Looking closely at a frame: the zooms and their square pixels, dragging a picture larger than
// the window, the clip's own values under the mouse, and the frame taken out to the clipboard or
// a PNG file at the clip's own size.
//
// Each case drives the real preview process through PreviewClient, against the stand-in AviSynth
// library (tests/preview/standin_avisynth/standin.cpp says what its scripts and pictures hold).

#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace morvane;
using namespace morvane::test;

namespace {

// The stand-in's RGB32 frame n: R the row, G the column, B the frame number on the top row only.
QRgb standinPixel(int x, int y, int n)
{
    return qRgb(y & 0xff, x & 0xff, y == 0 ? n & 0xff : 0);
}

QImage standinFrame(QSize size, int n)
{
    QImage frame(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.setPixel(x, y, standinPixel(x, y, n));
    return frame;
}

// The `zoom` answer: the zoom's name and where the picture lies.
struct Placed
{
    QString zoom;
    QRect rect;
};

Placed placed(PreviewClient& client)
{
    const QStringList parts = ask(client, preview::command::zoom).split(QLatin1Char(' '));
    if (parts.size() != 6)
        return {};
    return {parts[0],
            QRect(parts[1].toInt(), parts[2].toInt(), parts[3].toInt(), parts[4].toInt())};
}

// The first pixel of `shown` that differs from `expected` where `expected` is not transparent,
// as "x,y: shown vs expected"; empty when none does.
QString firstDifference(const QImage& shown, const QImage& expected)
{
    if (shown.size() != expected.size())
        return QStringLiteral("size %1x%2, not %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb want = expected.pixel(x, y);
            const QRgb got = shown.pixel(x, y) | 0xff000000u;
            if (qAlpha(want) != 0 && got != want)
                return QStringLiteral("%1,%2: #%3 vs #%4")
                    .arg(x)
                    .arg(y)
                    .arg(got & 0xffffff, 6, 16, QLatin1Char('0'))
                    .arg(want & 0xffffff, 6, 16, QLatin1Char('0'));
        }
    return {};
}

} // namespace

class TestPreviewLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void zoomShowsSquarePixels_data();
    void zoomShowsSquarePixels();
    void dragKeepsThePicturesEdgesInside_data();
    void dragKeepsThePicturesEdgesInside();
    void sliderWorksWhileZoomed();
    void readoutShowsTheClipsOwnValues_data();
    void readoutShowsTheClipsOwnValues();
    void frameOutAtTheClipsOwnSize_data();
    void frameOutAtTheClipsOwnSize();

private:
    bool openAt(PreviewClient& client, const QString& script, int frame);
    QImage windowImage(PreviewClient& client);

    ScriptFolder m_scripts;
    QTemporaryDir m_out;
};

void TestPreviewLook::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    QVERIFY(m_out.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

bool TestPreviewLook::openAt(PreviewClient& client, const QString& script, int frame)
{
    if (!client.open(m_scripts.write(QStringLiteral("look.avs"), script)))
        return false;
    if (ask(client, preview::command::seek, QString::number(frame)) != QLatin1String("ok"))
        return false;
    return QTest::qWaitFor(
        [&] { return ask(client, preview::command::painted) == QString::number(frame); });
}

QImage TestPreviewLook::windowImage(PreviewClient& client)
{
    const QString path = m_out.filePath(QStringLiteral("window.png"));
    QFile::remove(path);
    if (ask(client, preview::command::windowImage, path) != QLatin1String("ok"))
        return {};
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

void TestPreviewLook::zoomShowsSquarePixels_data()
{
    // Protocol lines, after the clip is on frame 200; "until WORD ANSWER" waits for that answer.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("placed"); // the `zoom` answer then
    QTest::addColumn<double>("scale");

    // A 64x48 clip in a window of its size. Enlarged, the picture is dragged to its top left
    // corner first, so that the top row's blue (the frame number, 200, over black rows) is in
    // sight: any smoothing blurs that edge.
    const QString toCorner = QStringLiteral("mouse press 30 20|mouse move 1030 1020|"
                                            "mouse release 1030 1020");
    QTest::newRow("key 2") << QStringList{"key 2"} + toCorner.split('|') << "2:1 0 0 128 96" << 2.0;
    QTest::newRow("key 4") << QStringList{"key 4"} + toCorner.split('|') << "4:1 0 0 256 192"
                           << 4.0;
    QTest::newRow("key 1 after 4") << QStringList{"key 4", "key 1"} << "1:1 0 0 64 48" << 1.0;
    QTest::newRow("key 5") << QStringList{"key 5"} << "1:2 16 12 32 24" << 0.5;
    QTest::newRow("key +") << QStringList{"key +"} + toCorner.split('|') << "2:1 0 0 128 96" << 2.0;
    QTest::newRow("key -") << QStringList{"key -"} << "1:2 16 12 32 24" << 0.5;
    QTest::newRow("Ctrl+wheel up")
        << QStringList{"wheel 10 10 1"} + toCorner.split('|') << "2:1 0 0 128 96" << 2.0;
    QTest::newRow("Ctrl+wheel up twice")
        << QStringList{"wheel 10 10 1", "wheel 10 10 1"} + toCorner.split('|') << "4:1 0 0 256 192"
        << 4.0;
    QTest::newRow("Ctrl+wheel down") << QStringList{"wheel 10 10 -1"} << "1:2 16 12 32 24" << 0.5;
    QTest::newRow("Ctrl+wheel down past 1:2")
        << QStringList{"wheel 10 10 -1", "wheel 10 10 -1"} << "1:2 16 12 32 24" << 0.5;
    QTest::newRow("key 0 after 4") << QStringList{"key 4", "key 0"} << "fit 0 0 64 48" << 1.0;
    // Fitted to a window twice the picture's size, square pixels all the same.
    QTest::newRow("fit, window twice as large")
        << QStringList{"resize 128 116"} << "fit 0 0 128 96" << 2.0;
    QTest::newRow("key 1 in a larger window: centred")
        << QStringList{"resize 128 116", "key 1"} << "1:1 32 24 64 48" << 1.0;
    // At 1:1 the part in sight goes straight from the frame's rows, dragged or not. The mouse
    // leaves for the slider, so that the readout over the picture's corner goes.
    QTest::newRow("key 1 in a smaller window, dragged")
        << QStringList{"resize 40 50",      "until windowsize 40 50", "key 1",
                       "mouse press 20 15", "mouse move 25 12",       "mouse release 25 12",
                       "mouse hover 5 45"}
        << "1:1 -6 -11 64 48" << 1.0;
}

// Every pixel of the picture's area shows the clip pixel under it: at 2:1 and 4:1 each clip pixel
// a square of 2x2 or 4x4 alike, no smoothing; at 1:2 one of the four pixels it stands for; black
// around the picture.
void TestPreviewLook::zoomShowsSquarePixels()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, placed);
    QFETCH(double, scale);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(openAt(client, QStringLiteral("frames=201\nwidth=64\nheight=48\n"), 200),
             qPrintable(client.lastError()));
    for (const QString& command : std::as_const(commands)) {
        const QStringList parts = command.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("until")) {
            const QByteArray word = parts[1].toLatin1();
            QTRY_COMPARE(ask(client, QLatin1String(word)), parts.mid(2).join(QLatin1Char(' ')));
            continue;
        }
        const QByteArray word = parts[0].toLatin1();
        QCOMPARE(ask(client, QLatin1String(word), parts.mid(1).join(QLatin1Char(' '))),
                 QStringLiteral("ok"));
    }
    const auto shownAs = [&client] {
        const Placed now = ::placed(client);
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(now.zoom)
            .arg(now.rect.x())
            .arg(now.rect.y())
            .arg(now.rect.width())
            .arg(now.rect.height());
    };
    QTRY_COMPARE(shownAs(), placed);
    const QRect target = ::placed(client).rect;

    const QImage shown = windowImage(client);
    QVERIFY(!shown.isNull());
    QImage expected(shown.size(), QImage::Format_ARGB32);
    expected.fill(Qt::transparent); // the slider's strip is not compared here
    const QRect area(0, 0, shown.width(), shown.height() - 20);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!target.contains(x, y)) {
                expected.setPixel(x, y, qRgb(0, 0, 0));
                continue;
            }
            const QPoint from = QPoint(x, y) - target.topLeft();
            if (scale >= 1) {
                const int s = static_cast<int>(scale);
                expected.setPixel(x, y, standinPixel(from.x() / s, from.y() / s, 200));
                continue;
            }
            // Halved: any of the 2x2 pixels it covers.
            const QRgb got = shown.pixel(x, y) | 0xff000000u;
            bool found = false;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    found = found || got == standinPixel(2 * from.x() + dx, 2 * from.y() + dy, 200);
            expected.setPixel(x, y, found ? got : qRgb(0xff, 0xff, 0xff));
        }
    const QString difference = firstDifference(shown, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPreviewLook::dragKeepsThePicturesEdgesInside_data()
{
    QTest::addColumn<QString>("zoom");     // the key
    QTest::addColumn<QList<QPoint>>("to"); // where the mouse moves, pressed at (30, 20)
    QTest::addColumn<bool>("moves");

    QTest::newRow("4:1, a little") << "4" << QList<QPoint>{{35, 13}} << true;
    QTest::newRow("4:1, far right and down") << "4" << QList<QPoint>{{900, 700}} << true;
    QTest::newRow("4:1, far left and up") << "4" << QList<QPoint>{{-900, -700}} << true;
    QTest::newRow("4:1, past the edge and back")
        << "4" << QList<QPoint>{{900, 20}, {880, 20}} << true;
    QTest::newRow("2:1, out of the window") << "2" << QList<QPoint>{{-50, 300}} << true;
    // A picture that fits does not move.
    QTest::newRow("1:1") << "1" << QList<QPoint>{{50, 40}} << false;
    QTest::newRow("1:2") << "5" << QList<QPoint>{{50, 40}} << false;
}

// A picture larger than the window follows the mouse, but never so far that the window shows
// past its edge: the window's corners show the picture, not black.
void TestPreviewLook::dragKeepsThePicturesEdgesInside()
{
    QFETCH(QString, zoom);
    QFETCH(QList<QPoint>, to);
    QFETCH(bool, moves);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(openAt(client, QStringLiteral("frames=20\nwidth=64\nheight=48\n"), 5),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::key, zoom), QStringLiteral("ok"));
    const QRect before = placed(client).rect;
    QCOMPARE(ask(client, preview::command::mouse, QStringLiteral("press 30 20")),
             QStringLiteral("ok"));
    QPoint expected = before.topLeft();
    QPoint from(30, 20);
    for (const QPoint& point : std::as_const(to)) {
        QCOMPARE(ask(client, preview::command::mouse,
                     QStringLiteral("move %1 %2").arg(point.x()).arg(point.y())),
                 QStringLiteral("ok"));
        if (moves) {
            expected += point - from;
            expected.setX(std::clamp(expected.x(), 64 - before.width(), 0));
            expected.setY(std::clamp(expected.y(), 48 - before.height(), 0));
        }
        from = point;
    }
    QCOMPARE(ask(client, preview::command::mouse,
                 QStringLiteral("release %1 %2").arg(from.x()).arg(from.y())),
             QStringLiteral("ok"));
    const QRect after = placed(client).rect;
    QCOMPARE(after, QRect(expected, before.size()));
    QCOMPARE(ask(client, preview::command::frame), QStringLiteral("5")); // no frame asked for

    if (!moves)
        return;
    const int scale = after.width() / 64;
    const QImage shown = windowImage(client);
    for (const QPoint corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(63, 47)}) {
        const QPoint inside = corner - after.topLeft();
        const QPoint clip(inside.x() / scale, inside.y() / scale);
        QCOMPARE(shown.pixel(corner) | 0xff000000u, standinPixel(clip.x(), clip.y(), 5));
    }
}

// Zoomed in, the slider is where it was, drawn and answering.
void TestPreviewLook::sliderWorksWhileZoomed()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(openAt(client, QStringLiteral("frames=49\nwidth=64\nheight=48\n"), 24),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("4")), QStringLiteral("ok"));
    // The track runs from x 8 to 56: one frame a pixel.
    QCOMPARE(ask(client, preview::command::mouse, QStringLiteral("press 18 57")),
             QStringLiteral("ok"));
    QCOMPARE(ask(client, preview::command::mouse, QStringLiteral("release 18 57")),
             QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::painted), QStringLiteral("10"));
    QCOMPARE(placed(client).zoom, QStringLiteral("4:1"));
    QCOMPARE(ask(client, preview::command::windowPixel, QStringLiteral("18 57")),
             QStringLiteral("#e0e0e0"));
}

void TestPreviewLook::readoutShowsTheClipsOwnValues_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QStringList>("commands"); // protocol lines before the mouse comes
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QString>("readout");

    // The stand-in's YUV: Y = x + 16 y + n, and at chroma sample (cx, cy) U = 64 + cx + 32 cy,
    // V = 192 + 3 cx + 8 cy; a YV12 sample covers 2x2 pixels, a YUY2 one 2x1. Its RGB: R = y,
    // G = x, B = n on the top row only.
    QTest::newRow("YV12") << "YV12" << 3 << QStringList{} << QPoint(5, 3)
                          << "(5, 3)  Y 56  U 98  V 206";
    QTest::newRow("YV12, odd x and y")
        << "YV12" << 0 << QStringList{} << QPoint(7, 5) << "(7, 5)  Y 87  U 131  V 217";
    QTest::newRow("YV12, even: the same chroma")
        << "YV12" << 0 << QStringList{} << QPoint(6, 4) << "(6, 4)  Y 70  U 131  V 217";
    QTest::newRow("YV12, the last pixel")
        << "YV12" << 0 << QStringList{} << QPoint(63, 47) << "(63, 47)  Y 47  U 63  V 213";
    QTest::newRow("YUY2, odd x") << "YUY2" << 0 << QStringList{} << QPoint(7, 5)
                                 << "(7, 5)  Y 87  U 227  V 241";
    QTest::newRow("YUY2, even x") << "YUY2" << 0 << QStringList{} << QPoint(6, 5)
                                  << "(6, 5)  Y 86  U 227  V 241";
    QTest::newRow("YUY2, odd row")
        << "YUY2" << 2 << QStringList{} << QPoint(0, 1) << "(0, 1)  Y 18  U 96  V 200";
    QTest::newRow("RGB24") << "RGB24" << 9 << QStringList{} << QPoint(7, 5)
                           << "(7, 5)  R 5  G 7  B 0";
    QTest::newRow("RGB24, top row")
        << "RGB24" << 9 << QStringList{} << QPoint(3, 0) << "(3, 0)  R 0  G 3  B 9";
    QTest::newRow("RGB32") << "RGB32" << 9 << QStringList{} << QPoint(7, 5)
                           << "(7, 5)  R 5  G 7  B 0";
    QTest::newRow("RGB32, top row")
        << "RGB32" << 9 << QStringList{} << QPoint(3, 0) << "(3, 0)  R 0  G 3  B 9";
    // Zoomed: the clip's point under the mouse, the picture dragged to its top left corner.
    QTest::newRow("YV12 at 4:1") << "YV12" << 0
                                 << QStringList{"key 4", "mouse press 30 20",
                                                "mouse move 1030 1020", "mouse release 1030 1020"}
                                 << QPoint(29, 21) << "(7, 5)  Y 87  U 131  V 217";
    QTest::newRow("YV12 at 1:2") << "YV12" << 0 << QStringList{"key 5"} << QPoint(19, 14)
                                 << "(7, 5)  Y 87  U 131  V 217";
    QTest::newRow("1:2, over the bars")
        << "YV12" << 0 << QStringList{"key 5"} << QPoint(10, 10) << "none";
    QTest::newRow("over the slider") << "YV12" << 0 << QStringList{} << QPoint(10, 55) << "none";
}

// With the mouse over the picture the window writes the clip's coordinate there and the value
// in the clip's own format, read from the frame the engine made before its conversion to RGB.
void TestPreviewLook::readoutShowsTheClipsOwnValues()
{
    QFETCH(QString, format);
    QFETCH(int, frame);
    QFETCH(QStringList, commands);
    QFETCH(QPoint, mouse);
    QFETCH(QString, readout);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(openAt(client,
                    QStringLiteral("frames=10\nwidth=64\nheight=48\nformat=%1\n").arg(format),
                    frame),
             qPrintable(client.lastError()));
    for (const QString& command : std::as_const(commands)) {
        const qsizetype space = command.indexOf(QLatin1Char(' '));
        QCOMPARE(ask(client, QLatin1String(command.left(space).toLatin1()), command.mid(space + 1)),
                 QStringLiteral("ok"));
    }
    QCOMPARE(ask(client, preview::command::mouse,
                 QStringLiteral("hover %1 %2").arg(mouse.x()).arg(mouse.y())),
             QStringLiteral("ok"));
    QCOMPARE(ask(client, preview::command::readout), readout);
}

void TestPreviewLook::frameOutAtTheClipsOwnSize_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("zoom"); // the key pressed first

    QTest::newRow("RGB32 at 1:1") << "RGB32"
                                  << "1";
    QTest::newRow("RGB32 at 4:1") << "RGB32"
                                  << "4";
    QTest::newRow("YV12 at 1:2") << "YV12"
                                 << "5";
    QTest::newRow("RGB24 fitted") << "RGB24"
                                  << "0";
}

// Ctrl+C and Ctrl+S give the frame shown at the clip's own size, as the window paints it at
// 1:1, whatever the zoom; the save dialog proposes a name with the frame's number.
void TestPreviewLook::frameOutAtTheClipsOwnSize()
{
    QFETCH(QString, format);
    QFETCH(QString, zoom);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(openAt(client,
                    QStringLiteral("frames=10\nwidth=70\nheight=50\nformat=%1\n").arg(format), 7),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::key, zoom), QStringLiteral("ok"));
    const QImage expected = standinFrame(QSize(70, 50), 7);

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Ctrl+C")), QStringLiteral("ok"));
    const QString copied = m_out.filePath(QStringLiteral("copied.png"));
    QCOMPARE(ask(client, preview::command::clipboard, copied), QStringLiteral("ok"));
    QString difference = firstDifference(QImage(copied), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Ctrl+S")), QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::saveDialog), QStringLiteral("look_第7帧.png"));
    const QString saved = m_out.filePath(QStringLiteral("saved %1 %2.png").arg(format, zoom));
    QCOMPARE(ask(client, preview::command::saveDialog, saved), QStringLiteral("ok"));
    QTRY_VERIFY(QFileInfo::exists(saved));
    difference = firstDifference(QImage(saved), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(ask(client, preview::command::saveDialog), QStringLiteral("none"));
}

QTEST_MAIN(TestPreviewLook)
#include "tst_previewlook.moc"
