// The source beside the result: the main program hands the preview the generated script's source
// alone as text (`source`), and Tab in the picture window switches between the two at the same
// picture, in the same place on screen; without a source the key only says why.
//
// Each case drives the real preview process through PreviewClient against the stand-in AviSynth
// library (tests/preview/standin_avisynth/standin.cpp: its scripts are key=value lines, Eval takes
// the same text; the top row's blue is the frame number, G and R the point's x and y).

#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QTest>

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;

namespace {

// The result: 20 frames of 64x48; its source: 40 frames of 96x72.
const QString result = QStringLiteral("frames=20\nwidth=64\nheight=48\n");
const QByteArray sourceText = "frames=40\r\nwidth=96\r\nheight=72\r\n";

QString sourceLine(int first, const QByteArray& text)
{
    return QString::number(first) + QLatin1Char('\t') + preview::escapedBytes(text);
}

QString showing(PreviewClient& client)
{
    return ask(client, preview::command::showing);
}

} // namespace

class TestSourceSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytesCrossTheProtocolUnchanged_data();
    void bytesCrossTheProtocolUnchanged();
    void malformedEscapesAreRefused_data();
    void malformedEscapesAreRefused();
    void switchesAtTheSamePictureAndBack_data();
    void switchesAtTheSamePictureAndBack();
    void playingGoesOnInTheOtherClip();
    void switchKeepsTheZoomChosen();
    void withoutASourceTheKeySaysWhy_data();
    void withoutASourceTheKeySaysWhy();
    void sourceThatFailsSaysWhy();
    void reloadComesBackToTheResult();
    void reloadWaitsForTheSourceBeingMadeReady();
    void newSourceWhileItShowsGoesBackToTheResult();
    void badSourceLinesAreRefused_data();
    void badSourceLinesAreRefused();

private:
    // Opens the result, stands on `frame` and hands over the source.
    void openAt(PreviewClient& client, int frame, const QString& source);

    ScriptFolder m_scripts;
};

void TestSourceSwitch::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
    qputenv("MORVANE_PREVIEW_AUDIO",
            "memory:" + QFile::encodeName(m_scripts.path(QStringLiteral("heard.pcm"))));
}

void TestSourceSwitch::bytesCrossTheProtocolUnchanged_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("Windows paths and line ends") << QByteArray(
        "LoadPlugin(\"D:\\Tools\\LP\\UnDot.dll\")\r\n\r\nAVISource(\"E:\\a\\x41.avi\")");
    // "视频" in code page 936, as a Chinese Windows reads its scripts, and in UTF-8.
    QTest::newRow("code page 936") << QByteArray("\xca\xd3\xc6\xb5\\\xb5\x5c");
    QTest::newRow("UTF-8") << QByteArray("E:\\\xe8\xa7\x86\xe9\xa2\x91.avi\ttab");
    QByteArray every;
    for (int byte = 1; byte < 256; ++byte)
        every += static_cast<char>(byte);
    QTest::newRow("every byte") << every;
}

void TestSourceSwitch::bytesCrossTheProtocolUnchanged()
{
    QFETCH(QByteArray, bytes);
    const QString line = preview::escapedBytes(bytes);
    for (const QChar c : line)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(line));
    QCOMPARE(preview::bytesFromEscaped(line), std::optional<QByteArray>(bytes));
}

void TestSourceSwitch::malformedEscapesAreRefused_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("lone backslash at the end") << "abc\\";
    QTest::newRow("unknown escape") << "a\\nb";
    QTest::newRow("short hex") << "a\\x4";
    QTest::newRow("capital hex") << "a\\x4F";
    QTest::newRow("not hex") << "a\\x+1b";
    QTest::newRow("a character past ASCII") << QStringLiteral("视频");
    QTest::newRow("a control character") << "a\tb";
}

void TestSourceSwitch::malformedEscapesAreRefused()
{
    QFETCH(QString, line);
    QCOMPARE(preview::bytesFromEscaped(line), std::nullopt);
}

void TestSourceSwitch::openAt(PreviewClient& client, int frame, const QString& source)
{
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("result.avs"), result)),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::seek, QString::number(frame)), QStringLiteral("ok"));
    QTRY_COMPARE(frameOnScreen(client), frame);
    QCOMPARE(ask(client, preview::command::source, source), QStringLiteral("ok"));
}

void TestSourceSwitch::switchesAtTheSamePictureAndBack_data()
{
    QTest::addColumn<int>("first");    // the source's frame the result starts at, its Trim
    QTest::addColumn<int>("frame");    // where the result stands
    QTest::addColumn<int>("inSource"); // the source's frame shown for it
    QTest::addColumn<int>("back");     // and the result's on the way back

    QTest::newRow("no Trim") << 0 << 3 << 3 << 3;
    QTest::newRow("Trim(5,...)") << 5 << 3 << 8 << 3;
    QTest::newRow("first frame") << 5 << 0 << 5 << 0;
    // A Trim reaching past the source's end (the file changed since) stops at its last frame.
    QTest::newRow("past the source's end") << 38 << 10 << 39 << 1;
}

// The size, the frame count and the picture say which clip shows; the blue, which frame.
void TestSourceSwitch::switchesAtTheSamePictureAndBack()
{
    QFETCH(int, first);
    QFETCH(int, frame);
    QFETCH(int, inSource);
    QFETCH(int, back);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, frame, sourceLine(first, sourceText));
    QCOMPARE(showing(client), QStringLiteral("result"));
    QCOMPARE(ask(client, preview::command::title),
             QStringLiteral("result.avs - 结果 - %1/20 - 0:00:00.%2")
                 .arg(frame)
                 .arg(frame * 40, 3, 10, QLatin1Char('0')));
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));
    const QString place = ask(client, preview::command::windowAt);

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(client), inSource);
    Position at = position(client);
    QCOMPARE(at.blue, inSource);
    QVERIFY2(at.title.startsWith(QStringLiteral("result.avs - 源视频 - %1/40 - ").arg(inSource)),
             qPrintable(at.title));
    QCOMPARE(at.mode, Mode::Paused);
    // The window stays as it was, the source's larger picture fitted into it: under the
    // window's middle lies the source's middle (G is x, R is y).
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));
    QCOMPARE(ask(client, preview::command::windowAt), place);
    QCOMPARE(ask(client, preview::command::mouse, QStringLiteral("hover 32 24")),
             QStringLiteral("ok"));
    QCOMPARE(ask(client, preview::command::readout), QStringLiteral("(48, 36)  R 36  G 48  B 0"));
    QCOMPARE(ask(client, preview::command::text), QStringLiteral("none"));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QCOMPARE(showing(client), QStringLiteral("result"));
    QTRY_COMPARE(frameOnScreen(client), back);
    at = position(client);
    QCOMPARE(at.blue, back);
    QVERIFY2(at.title.startsWith(QStringLiteral("result.avs - 结果 - %1/20 - ").arg(back)),
             qPrintable(at.title));
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));
    QCOMPARE(ask(client, preview::command::windowAt), place);
    QCOMPARE(ask(client, preview::command::readout), QStringLiteral("(32, 24)  R 24  G 32  B 0"));
}

void TestSourceSwitch::playingGoesOnInTheOtherClip()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 2, sourceLine(10, sourceText));
    // Once the source is ready, so that the switch is the only thing the test waits for.
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(frameOnScreen(client), 2);

    QVERIFY(client.play());
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QCOMPARE(showing(client), QStringLiteral("source"));
    QCOMPARE(client.mode(), Mode::Playing);
    // From frame 12 on at 25 frames a second: well before the source's end at 39.
    QTRY_VERIFY(frameOnScreen(client) > 14);
    const Position at = position(client);
    QVERIFY2(at.frame >= 12 && at.frame <= 39, qPrintable(at.title));
    QVERIFY2(at.title.contains(QStringLiteral("/40")), qPrintable(at.title));
}

// Looking closely at one place, the user compares the two there: the zoom chosen stays, and the
// other picture is shown at that scale, not fitted anew.
void TestSourceSwitch::switchKeepsTheZoomChosen()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 3, sourceLine(0, sourceText));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("2")), QStringLiteral("ok"));
    QCOMPARE(ask(client, preview::command::zoom).section(QLatin1Char(' '), 0, 0),
             QStringLiteral("2:1"));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(client), 3);
    const QStringList zoom = ask(client, preview::command::zoom).split(QLatin1Char(' '));
    QCOMPARE(zoom.value(0), QStringLiteral("2:1"));
    // The source's 96x72, each pixel a square of two.
    QCOMPARE(zoom.value(3) + QLatin1Char(' ') + zoom.value(4), QStringLiteral("192 144"));
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));
}

void TestSourceSwitch::withoutASourceTheKeySaysWhy_data()
{
    QTest::addColumn<QStringList>("told"); // `source` lines, in order
    QTest::addColumn<QString>("why");

    const QString edited =
        QStringLiteral("脚本框里的脚本已手动修改，不再是生成的脚本，无法对照源视频");
    QTest::newRow("never told") << QStringList()
                                << "这个脚本没有可对照的源视频：它不是由主窗口生成后挂载的";
    QTest::newRow("edited") << QStringList{QStringLiteral("edited")} << edited;
    QTest::newRow("edited after a source")
        << QStringList{sourceLine(0, sourceText), QStringLiteral("edited")} << edited;
}

void TestSourceSwitch::withoutASourceTheKeySaysWhy()
{
    QFETCH(QStringList, told);
    QFETCH(QString, why);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("result.avs"), result)),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("4")), QStringLiteral("ok"));
    for (const QString& line : told)
        QCOMPARE(ask(client, preview::command::source, line), QStringLiteral("ok"));
    const QString title = ask(client, preview::command::title);
    QVERIFY2(!title.contains(QStringLiteral("结果")), qPrintable(title));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QCOMPARE(ask(client, preview::command::text), why);
    // Given time to change its mind, it has not.
    QTest::qWait(200);
    QCOMPARE(showing(client), QStringLiteral("result"));
    QCOMPARE(frameOnScreen(client), 4);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));
    QCOMPARE(ask(client, preview::command::title), title);
}

void TestSourceSwitch::sourceThatFailsSaysWhy()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 1, sourceLine(0, "frames=40\r\nSTANDIN_FAIL\r\n"));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_VERIFY(ask(client, preview::command::text).startsWith(QStringLiteral("源视频无法打开：")));
    QVERIFY(ask(client, preview::command::text).contains(QStringLiteral("told to fail")));
    QCOMPARE(showing(client), QStringLiteral("result"));
    QCOMPARE(frameOnScreen(client), 1);
    // Pictures of the result go on as before.
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Right")), QStringLiteral("ok"));
    QTRY_COMPARE(position(client).blue, 2);
}

// A reload shows the script's own pictures again, at the picture the source stood on, and makes
// the source ready again for the next switch.
void TestSourceSwitch::reloadComesBackToTheResult()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 3, sourceLine(5, sourceText));
    // A size of the user's own: the result's picture keeps its size through the reload, so the
    // window keeps its size too, whatever the source's picture measured.
    QCOMPARE(ask(client, preview::command::resize, QStringLiteral("96 90")), QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::windowSize), QStringLiteral("96 90"));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Right")), QStringLiteral("ok"));
    QTRY_COMPARE(frameOnScreen(client), 9);

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("F5")), QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::reloads), QStringLiteral("1"));
    QTRY_COMPARE(frameOnScreen(client), 4);
    QCOMPARE(showing(client), QStringLiteral("result"));
    QCOMPARE(position(client).blue, 4);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("96 90"));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(client), 9);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("96 90"));
}

// The source takes a while to open (as a source filter opening a large file does); a reload asked
// meanwhile waits for it rather than take the engine for stuck.
void TestSourceSwitch::reloadWaitsForTheSourceBeingMadeReady()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 3, sourceLine(0, "frames=40\r\nopen_delay_ms=1500\r\n"));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("F5")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(ask(client, preview::command::reloads), QStringLiteral("1"), 10000);
    QCOMPARE(ask(client, preview::command::text), QStringLiteral("none"));
    QVERIFY(!ask(client, preview::command::title).contains(QStringLiteral("脚本有错误")));
    QTRY_COMPARE(frameOnScreen(client), 3);

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE_WITH_TIMEOUT(showing(client), QStringLiteral("source"), 10000);
    QTRY_COMPARE(frameOnScreen(client), 3);
}

void TestSourceSwitch::newSourceWhileItShowsGoesBackToTheResult()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 3, sourceLine(0, sourceText));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));

    QCOMPARE(ask(client, preview::command::source,
                 sourceLine(2, "frames=30\r\nwidth=80\r\nheight=60\r\n")),
             QStringLiteral("ok"));
    QCOMPARE(showing(client), QStringLiteral("result"));
    QTRY_COMPARE(frameOnScreen(client), 3);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));

    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(client), 5);
    QCOMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));
    QVERIFY(ask(client, preview::command::title).contains(QStringLiteral("5/30")));
}

void TestSourceSwitch::badSourceLinesAreRefused_data()
{
    QTest::addColumn<QString>("argument");

    QTest::newRow("nothing") << "";
    QTest::newRow("no frame") << "\tframes=40";
    QTest::newRow("no text") << "5";
    QTest::newRow("empty text") << "5\t";
    QTest::newRow("negative frame") << "-1\tframes=40";
    QTest::newRow("bad escape") << "0\tframes=40\\q";
}

// A line the preview cannot take leaves what it had: the source told before still switches.
void TestSourceSwitch::badSourceLinesAreRefused()
{
    QFETCH(QString, argument);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    openAt(client, 3, sourceLine(1, sourceText));
    QVERIFY(ask(client, preview::command::source, argument).startsWith(QStringLiteral("error ")));
    QCOMPARE(ask(client, preview::command::key, QStringLiteral("Tab")), QStringLiteral("ok"));
    QTRY_COMPARE(showing(client), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(client), 4);
}

QTEST_MAIN(TestSourceSwitch)
#include "tst_sourceswitch.moc"
