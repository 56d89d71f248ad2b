// The picture window: pictures come out upright, the slider follows the mouse and is drawn where
// the frame is, the window opens at the picture's size and keeps its shape when resized, and it
// shows why a script failed in place of the pictures.
//
// Each case drives the real preview process through PreviewClient, against the stand-in AviSynth
// library (tests/preview/standin_avisynth/standin.cpp says what its scripts and pictures hold).

#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QPoint>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;

class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesComeOutUpright_data();
    void picturesComeOutUpright();
    void sliderFollowsTheMouse_data();
    void sliderFollowsTheMouse();
    void windowOpensAtThePicturesSizeIfItFits();
    void resizedWindowKeepsThePicturesShape_data();
    void resizedWindowKeepsThePicturesShape();
    void failureShownInThePictureWindow_data();
    void failureShownInThePictureWindow();

private:
    ScriptFolder m_scripts;
};

void TestPreviewWindow::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

void TestPreviewWindow::picturesComeOutUpright_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("colour");

    // Frame 0 of a 70x50 clip: red is the row from the top, green the column. The stand-in
    // stores rows bottom-up with padded rows, and the clip is YV12 until converted to RGB32.
    QTest::newRow("top left") << "0 0"
                              << "#000000";
    QTest::newRow("top right") << "69 0"
                               << "#004500";
    QTest::newRow("bottom left") << "0 49"
                                 << "#310000";
    QTest::newRow("bottom right") << "69 49"
                                  << "#314500";
    QTest::newRow("inside") << "35 20"
                            << "#142300";
    QTest::newRow("outside") << "70 0"
                             << "error no such point on screen";
}

void TestPreviewWindow::picturesComeOutUpright()
{
    QFETCH(QString, point);
    QFETCH(QString, colour);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("odd.avs"),
                                         QStringLiteral("width=70\nheight=50\nformat=YV12\n"))),
             qPrintable(client.lastError()));
    QCOMPARE(client.request(QStringLiteral("pixel ") + point), colour);
}

void TestPreviewWindow::sliderFollowsTheMouse_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<QStringList>("events"); // `mouse` commands, after a seek to the middle frame
    QTest::addColumn<int>("frame");

    // The clips below are 216 pixels wide: the track runs from x 8 to 208, and the slider's strip
    // is rows 48 to 67 under the picture. With 201 frames that is a frame a pixel.
    QTest::newRow("click at the track's start")
        << 201 << QStringList{"press 8 57", "release 8 57"} << 0;
    QTest::newRow("click at the track's end")
        << 201 << QStringList{"press 208 57", "release 208 57"} << 200;
    QTest::newRow("click beside the track") << 201 << QStringList{"press 214 50"} << 200;
    QTest::newRow("click along the track")
        << 201 << QStringList{"press 58 57", "release 58 57"} << 50;
    QTest::newRow("drag along") << 201
                                << QStringList{"press 20 57", "move 120 57", "move 160 57",
                                               "release 160 57"}
                                << 152;
    // Once the button is down on the slider, only the mouse's x counts, wherever it goes.
    QTest::newRow("drag over the picture") << 201 << QStringList{"press 20 57", "move 70 10"} << 62;
    QTest::newRow("drag out of the window")
        << 201 << QStringList{"press 20 57", "move 900 57"} << 200;
    QTest::newRow("drag back out of the window")
        << 201 << QStringList{"press 120 57", "move -50 57", "release -50 57"} << 0;
    QTest::newRow("click on the picture")
        << 201 << QStringList{"press 58 20", "release 58 20"} << 100;
    QTest::newRow("move over the picture after a click")
        << 201 << QStringList{"press 58 20", "move 150 57"} << 100;
    QTest::newRow("move after the release")
        << 201 << QStringList{"press 58 57", "release 58 57", "move 158 57"} << 50;
    // With 3 frames, frames 0, 1 and 2 stand at x 8, 108 and 208: the mouse shows the nearest,
    // which changes halfway between, at x 58 and 158, where the frame at or before the mouse
    // would change only at 108 and 208.
    QTest::newRow("3 frames: click 80% along")
        << 3 << QStringList{"press 168 57", "release 168 57"} << 2;
    QTest::newRow("3 frames: click 20% along")
        << 3 << QStringList{"press 48 57", "release 48 57"} << 0;
    QTest::newRow("3 frames: click 30% along")
        << 3 << QStringList{"press 68 57", "release 68 57"} << 1;
    QTest::newRow("3 frames: drag to 80%") << 3 << QStringList{"press 48 57", "move 168 57"} << 2;
    QTest::newRow("3 frames: drag back to 30%")
        << 3 << QStringList{"press 168 57", "move 68 57", "release 68 57"} << 1;
}

// A click on the slider, or a drag along it, shows the frame under the mouse, and the slider's
// knob and the played part of its track are drawn where the frame is.
void TestPreviewWindow::sliderFollowsTheMouse()
{
    QFETCH(int, frames);
    QFETCH(QStringList, events);
    QFETCH(int, frame);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(
                 m_scripts.write(QStringLiteral("slider.avs"),
                                 QStringLiteral("frames=%1\nwidth=216\nheight=48\n").arg(frames))),
             qPrintable(client.lastError()));
    const int start = frames / 2;
    QCOMPARE(ask(client, preview::command::seek, QString::number(start)), QStringLiteral("ok"));
    for (const QString& event : std::as_const(events))
        QCOMPARE(ask(client, preview::command::mouse, event), QStringLiteral("ok"));
    if (frame == start) // nothing asked for: give a frame asked for wrongly the time to come
        QTest::qWait(200);
    QTRY_COMPARE(ask(client, preview::command::painted), QString::number(frame));
    QCOMPARE(frameOnScreen(client), frame);

    const auto shown = [&client](int x, int y) {
        return ask(client, preview::command::windowPixel, QStringLiteral("%1 %2").arg(x).arg(y));
    };
    const int knob = 8 + frame * 200 / (frames - 1);
    QCOMPARE(shown(knob, 57), QStringLiteral("#e0e0e0"));
    if (knob >= 18)
        QCOMPARE(shown(knob - 10, 56), QStringLiteral("#3a8ee6")); // played
    if (knob <= 198)
        QCOMPARE(shown(knob + 10, 56), QStringLiteral("#606060")); // still to come
}

void TestPreviewWindow::windowOpensAtThePicturesSizeIfItFits()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(m_scripts.write(QStringLiteral("small.avs"), QStringLiteral("frames=10\n"))),
        qPrintable(client.lastError()));
    QTRY_COMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));

    // Larger than any screen: smaller, its shape kept, the slider under it as ever.
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("large.avs"),
                                         QStringLiteral("frames=10\nwidth=4000\nheight=2000\n"))),
             qPrintable(client.lastError()));
    const QStringList size = ask(client, preview::command::windowSize).split(QLatin1Char(' '));
    QCOMPARE(size.size(), 2);
    const int width = size[0].toInt();
    const int picture = size[1].toInt() - 20;
    QVERIFY2(width > 0 && width < 4000 && std::abs(width - 2 * picture) <= 2,
             qPrintable(size.join(QLatin1Char('x'))));
}

void TestPreviewWindow::resizedWindowKeepsThePicturesShape_data()
{
    QTest::addColumn<QSize>("size"); // the window's inside, a 20-pixel slider under the picture
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QStringList>("colours");

    // The clip is 64x48, its pixel (x, y) R = y and G = x; at these sizes the picture is four
    // times its own, 256x192, so window point p shows pixel p / 4 of the picture's area.
    QTest::newRow("four times as large") << QSize(256, 212) << QList<QPoint>{{100, 100}, {255, 191}}
                                         << QStringList{"#191900", "#2f3f00"};
    QTest::newRow("wider: bars at the sides")
        << QSize(400, 212) << QList<QPoint>{{50, 100}, {172, 100}, {350, 100}}
        << QStringList{"#000000", "#191900", "#000000"};
    QTest::newRow("taller: bars above and below")
        << QSize(256, 420) << QList<QPoint>{{100, 50}, {100, 204}, {100, 350}}
        << QStringList{"#000000", "#191900", "#000000"};
}

// Resized, the picture fills as much of the window as its shape allows, centred, with black
// beside it; the slider is drawn anew across the new width.
void TestPreviewWindow::resizedWindowKeepsThePicturesShape()
{
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, points);
    QFETCH(QStringList, colours);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(m_scripts.write(QStringLiteral("shape.avs"), QStringLiteral("frames=10\n"))),
        qPrintable(client.lastError()));
    const QString wanted = QStringLiteral("%1 %2").arg(size.width()).arg(size.height());
    QCOMPARE(ask(client, preview::command::resize, wanted), QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::windowSize), wanted);
    const auto shown = [&client](QPoint at) {
        return ask(client, preview::command::windowPixel,
                   QStringLiteral("%1 %2").arg(at.x()).arg(at.y()));
    };
    for (qsizetype i = 0; i < points.size(); ++i)
        QTRY_COMPARE(shown(points[i]), colours[i]);
    // Still at the first frame: the knob where it was, the track drawn out to the new width.
    QCOMPARE(shown(QPoint(8, size.height() - 10)), QStringLiteral("#e0e0e0"));
    QCOMPARE(shown(QPoint(size.width() - 20, size.height() - 11)), QStringLiteral("#606060"));
}

void TestPreviewWindow::failureShownInThePictureWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cancelAfterMs"); // -1: never
    QTest::addColumn<QString>("shown");     // %1 is the script's path; empty: no window

    QTest::newRow("engine's message")
        << "STANDIN_FAIL\n"
        << -1 << "Script error: the stand-in was told to fail / (%1, line 1)";
#if defined(Q_OS_UNIX)
    QTest::newRow("engine crashed") << "STANDIN_CRASH\n" << -1 << "预览引擎意外结束。（信号 6）";
#endif
    QTest::newRow("cancelled") << "frames=5\nopen_hang=1\n" << 300 << QString();
}

// Once the user knows the open failed, the picture window says why; after a crash a fresh
// preview does. Nothing is open meanwhile.
void TestPreviewWindow::failureShownInThePictureWindow()
{
    QFETCH(QString, text);
    QFETCH(int, cancelAfterMs);
    QFETCH(QString, shown);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    QVERIFY(client.open(good));
    const qint64 first = client.processId();
    QTimer canceller;
    canceller.setSingleShot(true);
    QObject::connect(&canceller, &QTimer::timeout, [&client] { client.cancel(); });
    if (cancelAfterMs >= 0)
        canceller.start(cancelAfterMs);
    const QString bad = m_scripts.write(QStringLiteral("bad.avs"), text);
    QVERIFY(!client.open(bad, 45000));   // a cancel that fails fails the test, not hangs it
    QCOMPARE(client.mode(), Mode::None); // a call between: what is shown is still the open's
    const QString error = client.lastError();

    client.showFailure();
    QCOMPARE(client.lastError(), error);
    if (shown.isEmpty()) {
        QCOMPARE(client.processId(), 0); // no fresh preview just to show nothing
        return;
    }
    QCOMPARE(ask(client, preview::command::text), shown.arg(bad));
    QCOMPARE(ask(client, preview::command::title), QStringLiteral("bad.avs"));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());
    QCOMPARE(client.request(QStringLiteral("key Space")), QStringLiteral("error nothing is open"));
    if (text == QLatin1String("STANDIN_CRASH\n"))
        QVERIFY(client.processId() != first);

    // The next open shows pictures again.
    QVERIFY(client.open(good));
    QCOMPARE(ask(client, preview::command::text), QStringLiteral("none"));
    QCOMPARE(ask(client, preview::command::title), QStringLiteral("good.avs - 0/5 - 0:00:00.000"));
}

QTEST_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
