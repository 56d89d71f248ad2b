// The preview end to end: the real preview process, driven through PreviewClient, playing clips
// of the stand-in AviSynth library (tests/ui/standin_avisynth/standin.cpp says what its scripts
// and pictures hold).

#include "ui/previewclient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <chrono>
#include <cmath>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

using namespace morvane;
using Mode = PreviewClient::Mode;
Q_DECLARE_METATYPE(Mode)

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playPauseResumeToTheEnd();
    void picturesComeOutUpright_data();
    void picturesComeOutUpright();
    void failedOpenLeavesNothingOpen_data();
    void failedOpenLeavesNothingOpen();
    void soundFollowsTheTone_data();
    void soundFollowsTheTone();
    void silentClipsStillPlay_data();
    void silentClipsStillPlay();
    void closedWindowPausesAndPlayShowsItAgain();
    void crashedPreviewIsReplaced();
    void slowOpenHasNoTimeLimit();
    void openEndedEarlyEndsThePreview_data();
    void openEndedEarlyEndsThePreview();
    void callsWhileOpeningFailAtOnce();
    void previewEndsWithClient();
    void previewEndsWhenItsInputCloses_data();
    void previewEndsWhenItsInputCloses();
    void keysStepAndJumpWithinTheClip_data();
    void keysStepAndJumpWithinTheClip();
    void jumpsKeepPlayingOrPaused_data();
    void jumpsKeepPlayingOrPaused();
    void soundStartsOverAtEverySeek();
    void scrubbingShowsOnlyTheLastFrameAskedFor_data();
    void scrubbingShowsOnlyTheLastFrameAskedFor();
    void sliderFollowsTheMouse_data();
    void sliderFollowsTheMouse();
    void windowOpensAtThePicturesSizeIfItFits();
    void resizedWindowKeepsThePicturesShape_data();
    void resizedWindowKeepsThePicturesShape();
    void movePaintsBeforeTheNextCommand_data();
    void movePaintsBeforeTheNextCommand();
    void failureShownInThePictureWindow_data();
    void failureShownInThePictureWindow();
    void paintedAtStampsTheHandOver();
    void heldKeyMovesOnWithoutQueueing_data();
    void heldKeyMovesOnWithoutQueueing();
    void titleMovesWhilePlayingAndHoldsTheFrameWhenStopped();

private:
    QString script(const QString& name, const QString& text);

    QTemporaryDir m_dir;
};

namespace {

int frameOnScreen(PreviewClient& client)
{
    bool ok = false;
    const int frame = client.request(QStringLiteral("frame")).toInt(&ok);
    return ok ? frame : -2;
}

// The stand-in's tone (standin.cpp): channel c of sample i, in -0.5 .. 0.5.
double tone(qint64 i, int c, int rate)
{
    const double phase = 2 * M_PI * std::fmod(441.0 * static_cast<double>(i) / rate, 1.0);
    return std::sin(phase) / (2 * (c + 1));
}

// The PCM the memory output wrote, as values in -1 .. 1.
QVector<double> readPcm(const QString& path, const QString& format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QVector<double> values;
    if (format == QLatin1String("s16")) {
        for (qsizetype at = 0; at + 2 <= bytes.size(); at += 2)
            values << qFromLittleEndian<qint16>(bytes.constData() + at) / 32768.0;
    } else {
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            values << static_cast<double>(qFromLittleEndian<float>(bytes.constData() + at));
    }
    return values;
}

struct AudioState
{
    qint64 delivered = -1;
    int rate = 0;
    int channels = 0;
    QString format;
};

AudioState audioState(PreviewClient& client)
{
    const QStringList parts = client.request(QStringLiteral("audio")).split(QLatin1Char(' '));
    if (parts.size() != 4)
        return {};
    return {parts[0].toLongLong(), parts[1].toInt(), parts[2].toInt(), parts[3]};
}

QString ask(PreviewClient& client, QLatin1String command, const QString& argument = {})
{
    return client.request(argument.isEmpty() ? QString(command)
                                             : command + QLatin1Char(' ') + argument);
}

// Where the clip stands, as the window shows it: the title's readout and the picture's frame
// number (the stand-in writes it into the top row's blue).
struct Position
{
    int frame = -2;
    QString title;
    int blue = -1;
    Mode mode = Mode::None;
};

Position position(PreviewClient& client)
{
    bool ok = false;
    const int blue =
        ask(client, preview::command::pixel, QStringLiteral("0 0")).mid(5).toInt(&ok, 16);
    return {frameOnScreen(client), ask(client, preview::command::title), ok ? blue : -1,
            client.mode()};
}

// Whether samples `from` .. `to` of a memory output's values are the stand-in's tone from its
// sample `toneAt` on; else `where` says where they part.
bool matchesTone(const QVector<double>& values, qint64 from, qint64 to, qint64 toneAt, int rate,
                 int channels, QString* where)
{
    for (qint64 i = from; i < to; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double expected = tone(toneAt + i - from, c, rate);
            const double value = values[i * channels + c];
            if (std::abs(value - expected) > 1e-4) {
                *where = QStringLiteral("sample %1, channel %2: %3, not %4 (tone sample %5)")
                             .arg(i)
                             .arg(c)
                             .arg(value)
                             .arg(expected)
                             .arg(toneAt + i - from);
                return false;
            }
        }
    }
    return true;
}

// Points the preview processes started from now on at a sound output, or at the default device.
auto soundOutput(const QString& setting)
{
    if (setting.isEmpty())
        qunsetenv("MORVANE_PREVIEW_AUDIO");
    else
        qputenv("MORVANE_PREVIEW_AUDIO", setting.toUtf8());
    return qScopeGuard([] { qunsetenv("MORVANE_PREVIEW_AUDIO"); });
}

} // namespace

void TestPreview::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

QString TestPreview::script(const QString& name, const QString& text)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
        qFatal("cannot write the test script");
    return file.fileName();
}

void TestPreview::playPauseResumeToTheEnd()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());

    // Two seconds of pictures: 50 frames at 25 per second.
    QVERIFY2(
        client.open(script(QStringLiteral("两秒.avs"), QStringLiteral("frames=50\nfps=25/1\n"))),
        qPrintable(client.lastError()));
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(client), 0);

    QVERIFY(client.play());
    QCOMPARE(client.mode(), Mode::Playing);
    QTRY_VERIFY(frameOnScreen(client) >= 5);

    client.pause();
    QCOMPARE(client.mode(), Mode::Paused);
    const int held = frameOnScreen(client);
    // The picture on screen is that frame's: the stand-in writes the frame number into blue.
    QCOMPARE(client.request(QStringLiteral("pixel 0 0")),
             QStringLiteral("#0000%1").arg(held, 2, 16, QLatin1Char('0')));
    QTest::qWait(480); // twelve frames' time
    QCOMPARE(frameOnScreen(client), held);

    // Playing on continues from the frame held, not from where the clock would have been.
    QVERIFY(client.play());
    const int resumed = frameOnScreen(client);
    QVERIFY2(resumed >= held && resumed <= held + 4,
             qPrintable(QStringLiteral("held %1, then %2").arg(held).arg(resumed)));

    QTRY_COMPARE(client.mode(), Mode::Stopped);
    QCOMPARE(frameOnScreen(client), 49);

    // Once at the end, playing starts over.
    QVERIFY(client.play());
    QVERIFY(frameOnScreen(client) < 10);
}

void TestPreview::picturesComeOutUpright_data()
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

void TestPreview::picturesComeOutUpright()
{
    QFETCH(QString, point);
    QFETCH(QString, colour);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("odd.avs"),
                                QStringLiteral("width=70\nheight=50\nformat=YV12\n"))),
             qPrintable(client.lastError()));
    QCOMPARE(client.request(QStringLiteral("pixel ") + point), colour);
}

void TestPreview::failedOpenLeavesNothingOpen_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withAviSynth");
    QTest::addColumn<QString>("message");

    QTest::newRow("error in the script") << "STANDIN_FAIL\n"
                                         << true << "the stand-in was told to fail / (";
    QTest::newRow("script gives no clip") << "result=int\n" << true << "Import 没有给出剪辑";
    QTest::newRow("no such script") << QString() << true << "couldn't open";
    QTest::newRow("no AviSynth installed") << "frames=5\n" << false << "未安装 AviSynth";
}

void TestPreview::failedOpenLeavesNothingOpen()
{
    QFETCH(QString, text);
    QFETCH(bool, withAviSynth);
    QFETCH(QString, message);
    if (!withAviSynth)
        qputenv("AVISYNTH_LIBRARY", QFile::encodeName(m_dir.filePath(QStringLiteral("none.so"))));
    const auto restore = qScopeGuard([] { qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH); });

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    if (withAviSynth) // something open before, which the failed open must close
        QVERIFY(client.open(script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"))));
    const QString path = text.isNull() ? m_dir.filePath(QStringLiteral("missing.avs"))
                                       : script(QStringLiteral("bad.avs"), text);
    QVERIFY(!client.open(path));
    QVERIFY2(client.lastError().contains(message), qPrintable(client.lastError()));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());
    QCOMPARE(client.lastError(), QStringLiteral("没有打开的脚本"));
}

void TestPreview::soundFollowsTheTone_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("played");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("16-bit") << "s16"
                            << "s16" << 1e-4;
    QTest::newRow("float") << "f32"
                           << "f32" << 1e-6;
    QTest::newRow("8-bit, widened") << "s8"
                                    << "s16" << 1e-2;
    QTest::newRow("24-bit, as float") << "s24"
                                      << "f32" << 1e-6;
    QTest::newRow("32-bit, as float") << "s32"
                                      << "f32" << 1e-6;
}

void TestPreview::soundFollowsTheTone()
{
    QFETCH(QString, type);
    QFETCH(QString, played);
    QFETCH(double, tolerance);
    const QString pcm = m_dir.filePath(QStringLiteral("played-%1.raw").arg(type));
    const auto restore = soundOutput(QStringLiteral("memory:") + pcm);
    constexpr int rate = 48000;
    constexpr int channels = 2;
    constexpr qint64 length = rate; // one second: 25 frames at 25 per second

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("tone.avs"),
                                QStringLiteral("frames=25\nfps=25/1\naudio=%1/%2/%3\n")
                                    .arg(rate)
                                    .arg(channels)
                                    .arg(type))),
             qPrintable(client.lastError()));
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 5);

    // Paused, the picture on screen is the one the sound has reached, and the sound holds.
    client.pause();
    const AudioState paused = audioState(client);
    QCOMPARE(paused.format, played);
    QCOMPARE(paused.rate, rate);
    QCOMPARE(paused.channels, channels);
    const int heardFrame = static_cast<int>(paused.delivered * 25 / rate);
    const int held = frameOnScreen(client);
    QVERIFY2(held <= heardFrame && held >= heardFrame - 1,
             qPrintable(QStringLiteral("frame %1, sound at %2").arg(held).arg(heardFrame)));
    QTest::qWait(300);
    QCOMPARE(audioState(client).delivered, paused.delivered);

    QVERIFY(client.play());
    QTRY_COMPARE(client.mode(), Mode::Stopped);
    QCOMPARE(frameOnScreen(client), 24);

    // Every sample of the clip was played once, in order, across the pause: a skip or a repeat
    // would break the tone's phase from there on. Past the end only silence may follow.
    const qint64 delivered = audioState(client).delivered;
    const QVector<double> values = readPcm(pcm, played);
    QCOMPARE(values.size(), delivered * channels);
    QVERIFY2(delivered >= length && delivered < length + rate / 10,
             qPrintable(QString::number(delivered)));
    for (qint64 i = 0; i < delivered; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double expected = i < length ? tone(i, c, rate) : 0.0;
            const double value = values[i * channels + c];
            if (std::abs(value - expected) > tolerance)
                QFAIL(qPrintable(QStringLiteral("sample %1, channel %2: %3, not %4")
                                     .arg(i)
                                     .arg(c)
                                     .arg(value)
                                     .arg(expected)));
        }
    }
}

void TestPreview::silentClipsStillPlay_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("silent");

    // The default device is none on the test machines; wherever there is one, the clip plays.
    QTest::newRow("default device") << "48000/2/s16" << QString() << false;
    QTest::newRow("sample type unknown") << "48000/2/x"
                                         << "memory:" << true;
    QTest::newRow("no sample rate") << "0/2/s16"
                                    << "memory:" << true;
    QTest::newRow("no channels") << "48000/0/f32"
                                 << "memory:" << true;
    QTest::newRow("output refuses") << "48000/2/s16"
                                    << "memory:/nonexistent/folder/x.raw" << true;
}

void TestPreview::silentClipsStillPlay()
{
    QFETCH(QString, audio);
    QFETCH(QString, output);
    QFETCH(bool, silent);
    const QString pcm = m_dir.filePath(QStringLiteral("silent.raw"));
    QFile::remove(pcm);
    const auto restore = soundOutput(output == QLatin1String("memory:") ? output + pcm : output);

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("silent.avs"),
                                QStringLiteral("frames=15\nfps=25/1\naudio=%1\n").arg(audio))),
             qPrintable(client.lastError()));
    QVERIFY(client.play());
    QTRY_COMPARE(client.mode(), Mode::Stopped);
    QCOMPARE(frameOnScreen(client), 14);
    if (silent) {
        QCOMPARE(client.request(QStringLiteral("audio")), QStringLiteral("none"));
        QVERIFY(!QFile::exists(pcm));
    }
}

void TestPreview::closedWindowPausesAndPlayShowsItAgain()
{
    const QString pcm = m_dir.filePath(QStringLiteral("closed.raw"));
    const auto restore = soundOutput(QStringLiteral("memory:") + pcm);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("closed.avs"),
                                QStringLiteral("frames=500\nfps=25/1\naudio=48000/2/s16\n"))),
             qPrintable(client.lastError()));
    QCOMPARE(client.request(QStringLiteral("window")), QStringLiteral("shown"));
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 25);

    // The window's close button: the window goes, the script stays, paused where it was.
    QCOMPARE(client.request(QStringLiteral("closewindow")), QStringLiteral("ok"));
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(client.request(QStringLiteral("window")), QStringLiteral("hidden"));
    const int held = frameOnScreen(client);
    const qint64 heard = audioState(client).delivered;
    QTest::qWait(300);
    QCOMPARE(frameOnScreen(client), held);
    QCOMPARE(audioState(client).delivered, heard);

    // Playing brings the window back and goes on from the frame held.
    QVERIFY2(client.play(), qPrintable(client.lastError()));
    QCOMPARE(client.request(QStringLiteral("window")), QStringLiteral("shown"));
    QCOMPARE(client.mode(), Mode::Playing);
    const int resumed = frameOnScreen(client);
    QVERIFY2(resumed >= held && resumed < held + 20,
             qPrintable(QStringLiteral("held %1, then %2").arg(held).arg(resumed)));
    QTRY_VERIFY(audioState(client).delivered > heard);
}

void TestPreview::crashedPreviewIsReplaced()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    QVERIFY(client.open(good));
    const qint64 crashed = client.processId();

    QVERIFY(!client.open(script(QStringLiteral("crash.avs"), QStringLiteral("STANDIN_CRASH\n"))));
    QCOMPARE(client.lastError(), QStringLiteral("预览意外结束"));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());

    QVERIFY2(client.open(good), qPrintable(client.lastError()));
    QVERIFY(client.processId() != 0 && client.processId() != crashed);
    QCOMPARE(client.mode(), Mode::Paused);
}

// A source filter indexing a long video takes minutes on its first open: the client waits as
// long as it takes, and its wait runs the event loop, so that the main window keeps painting.
void TestPreview::slowOpenHasNoTimeLimit()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    // Past the ten seconds a fixed limit would likely be.
    const QString slow =
        script(QStringLiteral("slow.avs"), QStringLiteral("frames=5\nopen_delay_ms=11000\n"));
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(100);
    QElapsedTimer took;
    took.start();

    QVERIFY2(client.open(slow), qPrintable(client.lastError()));
    QVERIFY2(took.elapsed() >= 10900, qPrintable(QString::number(took.elapsed())));
    // About 110 ticks; a wait that blocks the event loop lets none through.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(client), 0);
}

void TestPreview::openEndedEarlyEndsThePreview_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("cancelAfterMs"); // -1: never
    QTest::addColumn<QString>("error");

    // The cancelled cases have a limit too, far off, so that a cancel that fails fails the test
    // instead of hanging it.
    QTest::newRow("cancelled, engine slow") << "frames=5\nopen_delay_ms=60000\n"
                                            << 45000 << 300 << "挂载已取消";
    QTest::newRow("cancelled, engine stuck") << "frames=5\nopen_hang=1\n"
                                             << 45000 << 300 << "挂载已取消";
    QTest::newRow("time limit, engine stuck") << "frames=5\nopen_hang=1\n"
                                              << 1000 << -1 << "预览没有及时回应";
}

void TestPreview::openEndedEarlyEndsThePreview()
{
    QFETCH(QString, text);
    QFETCH(int, timeoutMs);
    QFETCH(int, cancelAfterMs);
    QFETCH(QString, error);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    client.cancel(); // with no open waiting: no effect, on this open or the next
    QVERIFY(client.open(good));
    const qint64 ended = client.processId();

    QTimer canceller;
    canceller.setSingleShot(true);
    QObject::connect(&canceller, &QTimer::timeout, [&client] { client.cancel(); });
    if (cancelAfterMs >= 0)
        canceller.start(cancelAfterMs);
    QVERIFY(!client.open(script(QStringLiteral("late.avs"), text), timeoutMs));
    QCOMPARE(client.lastError(), error);
    QCOMPARE(client.processId(), 0);
#if defined(Q_OS_UNIX)
    QCOMPARE(::kill(static_cast<pid_t>(ended), 0), -1); // ended and reaped
#endif
    QCOMPARE(client.mode(), Mode::None);

    // The next open starts a fresh preview.
    QVERIFY2(client.open(good), qPrintable(client.lastError()));
    QVERIFY(client.processId() != 0 && client.processId() != ended);
    QCOMPARE(client.mode(), Mode::Paused);
}

// While open() waits, its answer is owed: a command sent meanwhile would take it for its own.
void TestPreview::callsWhileOpeningFailAtOnce()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    QStringList said; // each call's result and error, made from inside the wait
    const auto tell = [&client](const QString& result) -> QString {
        return result + QLatin1Char(' ') + client.lastError();
    };
    QTimer meanwhile;
    meanwhile.setSingleShot(true);
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        said << tell(client.isOpening() ? QStringLiteral("opening") : QStringLiteral("idle"));
        said << tell(client.play() ? QStringLiteral("played") : QStringLiteral("no play"));
        said << tell(client.open(good) ? QStringLiteral("opened") : QStringLiteral("no open"));
        said << tell(client.request(QStringLiteral("frame")));
    });
    meanwhile.start(300);

    const QString slow =
        script(QStringLiteral("slow.avs"), QStringLiteral("frames=5\nopen_delay_ms=2000\n"));
    QVERIFY2(client.open(slow, 45000), qPrintable(client.lastError()));
    const QString busy = QStringLiteral("预览仍在打开脚本");
    QCOMPARE(said, QStringList({QStringLiteral("opening "), QStringLiteral("no play ") + busy,
                                QStringLiteral("no open ") + busy, QLatin1Char(' ') + busy}));
    QVERIFY(!client.isOpening());
    QCOMPARE(client.lastError(), QString());
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(client), 0);
}

void TestPreview::previewEndsWithClient()
{
#if defined(Q_OS_UNIX)
    qint64 pid = 0;
    {
        PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
        QVERIFY(client.open(script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"))));
        QVERIFY(client.play());
        pid = client.processId();
        QVERIFY(pid > 0);
    }
    // Reaped by the client, so the id no longer names a process.
    QCOMPARE(::kill(static_cast<pid_t>(pid), 0), -1);
#else
    QSKIP("checks the process table the POSIX way");
#endif
}

void TestPreview::previewEndsWhenItsInputCloses_data()
{
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("nothing open") << QStringList{QStringLiteral("mode")};
    QTest::newRow("a script open") << QStringList{QStringLiteral("open")};
    QTest::newRow("playing") << QStringList{QStringLiteral("open"), QStringLiteral("play")};
}

// A main program that crashes or is killed says no "close": its end of the pipe just closes.
void TestPreview::previewEndsWhenItsInputCloses()
{
    QFETCH(QStringList, commands);
    const QString good = script(QStringLiteral("good.avs"), QStringLiteral("frames=500\n"));
    QProcess preview;
    preview.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    preview.start(QStringLiteral(MORVANE_PREVIEW_PROGRAM), QStringList());
    QVERIFY(preview.waitForStarted());
    const auto reap = qScopeGuard([&preview] {
        preview.kill();
        preview.waitForFinished();
    });
    for (QString command : std::as_const(commands)) {
        if (command == preview::command::open)
            command += QLatin1Char(' ') + good;
        preview.write(command.toUtf8() + '\n');
        QTRY_VERIFY(preview.canReadLine());
        const QString answer = QString::fromUtf8(preview.readLine()).trimmed();
        QVERIFY2(answer == QStringLiteral("ok") || answer == QStringLiteral("none"),
                 qPrintable(answer));
    }

    preview.closeWriteChannel();
    QVERIFY(preview.waitForFinished(10000));
    QCOMPARE(preview.exitStatus(), QProcess::NormalExit);
    QCOMPARE(preview.exitCode(), 0);
}

void TestPreview::keysStepAndJumpWithinTheClip_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QStringList>("steps"); // "KEY>FRAME TIME": the position after each key

    const QString hundred = QStringLiteral("frames=100\nfps=25/1\n");
    QTest::newRow("Left at the first frame") << hundred << QStringList{"Left>0 0:00:00.000"};
    QTest::newRow("steps on and back")
        << hundred
        << QStringList{"Right>1 0:00:00.040", "Right>2 0:00:00.080", "Left>1 0:00:00.040"};
    QTest::newRow("Right at the last frame")
        << hundred
        << QStringList{"End>99 0:00:03.960", "Right>99 0:00:03.960", "Left>98 0:00:03.920"};
    QTest::newRow("seconds, held at the ends")
        << hundred << QStringList{"Shift+Right>25 0:00:01.000", "Shift+Left>0 0:00:00.000",
                                  "Shift+Left>0 0:00:00.000",   "End>99 0:00:03.960",
                                  "Shift+Right>99 0:00:03.960", "Shift+Left>74 0:00:02.960",
                                  "Home>0 0:00:00.000"};
    QTest::newRow("a second of NTSC is 30 frames")
        << QStringLiteral("frames=100\nfps=30000/1001\n")
        << QStringList{"Shift+Right>30 0:00:01.001", "Right>31 0:00:01.034", "Home>0 0:00:00.000"};
    QTest::newRow("one-frame clip")
        << QStringLiteral("frames=1\nfps=25/1\n")
        << QStringList{"Right>0 0:00:00.000", "Left>0 0:00:00.000", "Shift+Right>0 0:00:00.000",
                       "End>0 0:00:00.000", "Home>0 0:00:00.000"};
}

// Each key press, as the window gets it from the keyboard, moves the picture, the frame the
// player stands on and the title's readout alike, and holds there.
void TestPreview::keysStepAndJumpWithinTheClip()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, steps);
    const int frames = clip.section(QLatin1Char('\n'), 0, 0).mid(7).toInt();
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("keys.avs"), clip)), qPrintable(client.lastError()));
    QCOMPARE(position(client).title, QStringLiteral("keys.avs - 0/%1 - 0:00:00.000").arg(frames));

    for (const QString& step : std::as_const(steps)) {
        const QString key = step.section(QLatin1Char('>'), 0, 0);
        const QString frame = step.section(QLatin1Char('>'), 1).section(QLatin1Char(' '), 0, 0);
        const QString time = step.section(QLatin1Char(' '), 1);
        QCOMPARE(ask(client, preview::command::key, key), QStringLiteral("ok"));
        const Position now = position(client);
        QVERIFY2(
            now.frame == frame.toInt() && now.blue == frame.toInt(),
            qPrintable(
                QStringLiteral("%1: frame %2, picture %3").arg(step).arg(now.frame).arg(now.blue)));
        QCOMPARE(now.title,
                 QStringLiteral("keys.avs - %1/%2 - %3").arg(frame).arg(frames).arg(time));
        QCOMPARE(now.mode, Mode::Paused);
        QTRY_COMPARE(ask(client, preview::command::painted), frame);
    }
}

void TestPreview::jumpsKeepPlayingOrPaused_data()
{
    QTest::addColumn<QString>("start"); // paused at 100, playing from 0 on, or ended
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("relative"); // target counts from the frame reached before the command
    QTest::addColumn<Mode>("mode");

    QTest::newRow("seek while paused") << "paused"
                                       << "seek 203" << 203 << false << Mode::Paused;
    QTest::newRow("seek before the start") << "paused"
                                           << "seek -5" << 0 << false << Mode::Paused;
    QTest::newRow("seek past the end") << "paused"
                                       << "seek 99999" << 499 << false << Mode::Paused;
    QTest::newRow("slide while paused") << "paused"
                                        << "slide 321" << 321 << false << Mode::Paused;
    QTest::newRow("Shift+Right while paused") << "paused"
                                              << "key Shift+Right" << 125 << false << Mode::Paused;
    QTest::newRow("Space while paused") << "paused"
                                        << "key Space" << 100 << false << Mode::Playing;
    QTest::newRow("seek while playing") << "playing"
                                        << "seek 203" << 203 << false << Mode::Playing;
    QTest::newRow("slide while playing") << "playing"
                                         << "slide 321" << 321 << false << Mode::Playing;
    QTest::newRow("Home while playing") << "playing"
                                        << "key Home" << 0 << false << Mode::Playing;
    // Backwards, so that playing on without the jump can never pass for it, however long the
    // answers take.
    QTest::newRow("Shift+Left while playing") << "playing"
                                              << "key Shift+Left" << -25 << true << Mode::Playing;
    QTest::newRow("Right while playing") << "playing"
                                         << "key Right" << 1 << true << Mode::Paused;
    QTest::newRow("Space while playing") << "playing"
                                         << "key Space" << 0 << true << Mode::Paused;
    QTest::newRow("End while playing") << "playing"
                                       << "key End" << 499 << false << Mode::Stopped;
    QTest::newRow("seek after the end") << "ended"
                                        << "seek 203" << 203 << false << Mode::Paused;
}

// A jump shows its frame at once; playing goes on from there, paused stays paused. Only the
// single steps and Space stop playing.
void TestPreview::jumpsKeepPlayingOrPaused()
{
    QFETCH(QString, start);
    QFETCH(QString, command);
    QFETCH(int, target);
    QFETCH(bool, relative);
    QFETCH(Mode, mode);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(script(QStringLiteral("jumps.avs"), QStringLiteral("frames=500\nfps=25/1\n"))),
        qPrintable(client.lastError()));
    if (start == QLatin1String("paused")) {
        QCOMPARE(ask(client, preview::command::seek, QStringLiteral("100")), QStringLiteral("ok"));
    } else if (start == QLatin1String("playing")) {
        QVERIFY(client.play());
        QTRY_VERIFY(frameOnScreen(client) >= 30);
    } else {
        QCOMPARE(ask(client, preview::command::seek, QStringLiteral("495")), QStringLiteral("ok"));
        QVERIFY(client.play());
        QTRY_COMPARE(client.mode(), Mode::Stopped);
    }

    QElapsedTimer since;
    since.start();
    const int before = frameOnScreen(client);
    QCOMPARE(client.request(command), QStringLiteral("ok"));
    const int first = target + (relative ? before : 0);
    // Playing moves on a few frames while the answers travel; a slide comes a moment later. On a
    // loaded machine the answers themselves can take longer than those frames, so the clip's
    // 25 frames a second over the time taken are allowed on top.
    const bool moving = mode == Mode::Playing || start == QLatin1String("playing");
    const int slack = mode == Mode::Playing || relative ? 10 : 1;
    int seen = -1;
    const auto reached = [&] {
        seen = frameOnScreen(client);
        const qint64 played = moving ? since.elapsed() * 25 / 1000 : 0;
        return seen >= first && seen < first + slack + played;
    };
    QTRY_VERIFY2(reached(),
                 qPrintable(QStringLiteral("frame %1, not from %2 on").arg(seen).arg(first)));
    QTRY_COMPARE(client.mode(), mode);
    if (mode == Mode::Playing) {
        QTRY_VERIFY(frameOnScreen(client) >= first + slack);
    } else {
        const int held = frameOnScreen(client);
        QTest::qWait(300);
        QCOMPARE(frameOnScreen(client), held);
        QTRY_COMPARE(ask(client, preview::command::painted), QString::number(held));
    }
}

// Every sample after a seek is the new place's, whether the seek came while playing or paused;
// and the sound stays in step with the picture.
void TestPreview::soundStartsOverAtEverySeek()
{
    const QString pcm = m_dir.filePath(QStringLiteral("seeks.raw"));
    const auto restore = soundOutput(QStringLiteral("memory:") + pcm);
    constexpr int rate = 48000;
    constexpr int channels = 2;
    constexpr int perFrame = rate / 25;
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("seeks.avs"),
                                QStringLiteral("frames=500\nfps=25/1\naudio=48000/2/s16\n"))),
             qPrintable(client.lastError()));

    // Frames 103 and 41 start at no whole number of the tone's periods, so a sound that went on
    // from the old place would show in the phase.
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 10);
    const qint64 beforeSeek = audioState(client).delivered;
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("103")), QStringLiteral("ok"));
    const qint64 afterSeek = audioState(client).delivered;
    QTRY_VERIFY(frameOnScreen(client) >= 113);
    client.pause();
    const qint64 paused = audioState(client).delivered;
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("41")), QStringLiteral("ok"));
    QCOMPARE(audioState(client).delivered, paused);
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 50);
    client.pause();
    const qint64 end = audioState(client).delivered;
    const int held = frameOnScreen(client);
    const int heardFrame = static_cast<int>(41 + (end - paused) / perFrame);
    QVERIFY2(held <= heardFrame && held >= heardFrame - 1,
             qPrintable(QStringLiteral("frame %1, sound at %2").arg(held).arg(heardFrame)));

    const QVector<double> values = readPcm(pcm, QStringLiteral("s16"));
    QCOMPARE(values.size(), end * channels);
    // Where the seek while playing fell is known to lie between the two counts around it: the
    // one place there where the old sound ends and the new one begins.
    qint64 split = -1;
    QString where;
    for (qint64 at = beforeSeek; at <= afterSeek && split < 0; ++at) {
        if (matchesTone(values, beforeSeek, at, beforeSeek, rate, channels, &where) &&
            matchesTone(values, at, std::min(at + rate / 10, paused), 103 * perFrame, rate,
                        channels, &where))
            split = at;
    }
    QVERIFY2(split >= 0, qPrintable(QStringLiteral("no seek to frame 103 between samples %1 and %2")
                                        .arg(beforeSeek)
                                        .arg(afterSeek)));
    QVERIFY2(matchesTone(values, 0, split, 0, rate, channels, &where), qPrintable(where));
    QVERIFY2(matchesTone(values, split, paused, 103 * perFrame, rate, channels, &where),
             qPrintable(where));
    QVERIFY2(matchesTone(values, paused, end, 41 * perFrame, rate, channels, &where),
             qPrintable(where));
}

void TestPreview::scrubbingShowsOnlyTheLastFrameAskedFor_data()
{
    QTest::addColumn<int>("frameMs");
    // Quicker than the answers may wait: they come once the frame is on screen.
    QTest::newRow("quick frames") << 30;
    // Slower: they come without it, and it follows.
    QTest::newRow("slow frames") << 150;
}

// A drag across the slider asks for frame after frame faster than a slow script makes them:
// only the last one asked for is made, and nothing older is painted after it.
void TestPreview::scrubbingShowsOnlyTheLastFrameAskedFor()
{
    QFETCH(int, frameMs);
    // The longest the answers wait for the frame, and the bound on any answer.
    constexpr int heldAtMostMs = 50;
    constexpr int answerBoundMs = 100;
    const QString slow = script(QStringLiteral("scrub.avs"),
                                QStringLiteral("frames=2000\nframe_delay_ms=%1\n").arg(frameMs));
    QProcess preview;
    preview.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    preview.start(QStringLiteral(MORVANE_PREVIEW_PROGRAM), QStringList());
    QVERIFY(preview.waitForStarted());
    const auto reap = qScopeGuard([&preview] {
        preview.kill();
        preview.waitForFinished();
    });
    const auto answer = [&preview] {
        QDeadlineTimer deadline(20000);
        while (!preview.canReadLine() && !deadline.hasExpired())
            preview.waitForReadyRead(100);
        return QString::fromUtf8(preview.readLine()).trimmed();
    };
    preview.write(QByteArray("open ") + slow.toUtf8() + '\n');
    QCOMPARE(answer(), QStringLiteral("ok"));

    // Twenty moves in one go, as the window system hands over a drag's waiting moves: they are
    // handled together, so none but the last is ever made.
    QByteArray moves;
    for (int frame = 50; frame <= 1000; frame += 50)
        moves += "slide " + QByteArray::number(frame) + '\n';
    QElapsedTimer clock;
    clock.start();
    preview.write(moves);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(answer(), QStringLiteral("ok"));
    // The answers wait for the frame the moves asked for, as long as it is quick to come.
    const qint64 answered = clock.elapsed();
    QVERIFY2(answered >= std::min(frameMs, heldAtMostMs) && answered < answerBoundMs,
             qPrintable(QStringLiteral("%1 ms").arg(answered)));
    QString painted;
    do {
        preview.write("painted\n");
        painted = answer();
    } while (painted != QStringLiteral("1000") && clock.elapsed() < 5000);
    QCOMPARE(painted, QStringLiteral("1000"));
    const qint64 took = clock.elapsed();
    if (frameMs < heldAtMostMs)
        QVERIFY2(took < answered + heldAtMostMs, qPrintable(QStringLiteral("%1 ms").arg(took)));
    // Made one after another, the twenty would take 3 s.
    QVERIFY2(took < 1500, qPrintable(QStringLiteral("%1 ms").arg(took)));
    // Nothing older comes after it.
    while (clock.elapsed() < took + 3 * frameMs) {
        preview.write("painted\nframe\n");
        QCOMPARE(answer(), QStringLiteral("1000"));
        QCOMPARE(answer(), QStringLiteral("1000"));
    }
    // Closed before its frame was made, a move leaves nothing to wait for: all are answered.
    preview.write("slide 1500\nclose\nmode\n");
    QCOMPARE(answer(), QStringLiteral("ok"));
    QCOMPARE(answer(), QStringLiteral("ok"));
    QCOMPARE(answer(), QStringLiteral("none"));
}

void TestPreview::sliderFollowsTheMouse_data()
{
    QTest::addColumn<QStringList>("events"); // `mouse` commands, after a seek to frame 100
    QTest::addColumn<int>("frame");

    // The clip below is 216 pixels wide with 201 frames: the track runs from x 8 to 208, a
    // frame a pixel, and the slider's strip is rows 48 to 67 under the picture.
    QTest::newRow("click at the track's start") << QStringList{"press 8 57", "release 8 57"} << 0;
    QTest::newRow("click at the track's end")
        << QStringList{"press 208 57", "release 208 57"} << 200;
    QTest::newRow("click beside the track") << QStringList{"press 214 50"} << 200;
    QTest::newRow("click along the track") << QStringList{"press 58 57", "release 58 57"} << 50;
    QTest::newRow("drag along") << QStringList{"press 20 57", "move 120 57", "move 160 57",
                                               "release 160 57"}
                                << 152;
    // Once the button is down on the slider, only the mouse's x counts, wherever it goes.
    QTest::newRow("drag over the picture") << QStringList{"press 20 57", "move 70 10"} << 62;
    QTest::newRow("drag out of the window") << QStringList{"press 20 57", "move 900 57"} << 200;
    QTest::newRow("drag back out of the window")
        << QStringList{"press 120 57", "move -50 57", "release -50 57"} << 0;
    QTest::newRow("click on the picture") << QStringList{"press 58 20", "release 58 20"} << 100;
    QTest::newRow("move over the picture after a click")
        << QStringList{"press 58 20", "move 150 57"} << 100;
    QTest::newRow("move after the release")
        << QStringList{"press 58 57", "release 58 57", "move 158 57"} << 50;
}

// A click on the slider, or a drag along it, shows the frame under the mouse, and the slider's
// knob and the played part of its track are drawn where the frame is.
void TestPreview::sliderFollowsTheMouse()
{
    QFETCH(QStringList, events);
    QFETCH(int, frame);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("slider.avs"),
                                QStringLiteral("frames=201\nwidth=216\nheight=48\n"))),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("100")), QStringLiteral("ok"));
    for (const QString& event : std::as_const(events))
        QCOMPARE(ask(client, preview::command::mouse, event), QStringLiteral("ok"));
    if (frame == 100) // nothing asked for: give a frame asked for wrongly the time to come
        QTest::qWait(200);
    QTRY_COMPARE(ask(client, preview::command::painted), QString::number(frame));
    QCOMPARE(frameOnScreen(client), frame);

    const auto shown = [&client](int x, int y) {
        return ask(client, preview::command::windowPixel, QStringLiteral("%1 %2").arg(x).arg(y));
    };
    const int knob = 8 + frame;
    QCOMPARE(shown(knob, 57), QStringLiteral("#e0e0e0"));
    if (frame >= 10)
        QCOMPARE(shown(knob - 10, 56), QStringLiteral("#3a8ee6")); // played
    if (frame <= 190)
        QCOMPARE(shown(knob + 10, 56), QStringLiteral("#606060")); // still to come
}

void TestPreview::windowOpensAtThePicturesSizeIfItFits()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("small.avs"), QStringLiteral("frames=10\n"))),
             qPrintable(client.lastError()));
    QTRY_COMPARE(ask(client, preview::command::windowSize), QStringLiteral("64 68"));

    // Larger than any screen: smaller, its shape kept, the slider under it as ever.
    QVERIFY2(client.open(script(QStringLiteral("large.avs"),
                                QStringLiteral("frames=10\nwidth=4000\nheight=2000\n"))),
             qPrintable(client.lastError()));
    const QStringList size = ask(client, preview::command::windowSize).split(QLatin1Char(' '));
    QCOMPARE(size.size(), 2);
    const int width = size[0].toInt();
    const int picture = size[1].toInt() - 20;
    QVERIFY2(width > 0 && width < 4000 && std::abs(width - 2 * picture) <= 2,
             qPrintable(size.join(QLatin1Char('x'))));
}

void TestPreview::resizedWindowKeepsThePicturesShape_data()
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
void TestPreview::resizedWindowKeepsThePicturesShape()
{
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, points);
    QFETCH(QStringList, colours);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script(QStringLiteral("shape.avs"), QStringLiteral("frames=10\n"))),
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

void TestPreview::movePaintsBeforeTheNextCommand_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("painted");

    QTest::newRow("Right while paused") << false << QByteArray("key Right") << "1";
    QTest::newRow("End while paused") << false << QByteArray("key End") << "99";
    QTest::newRow("seek while paused") << false << QByteArray("seek 40") << "40";
    // One frame a second: playing reaches no other frame while the two commands are handled.
    QTest::newRow("seek while playing") << true << QByteArray("seek 40") << "40";
}

// A step or a jump has its frame painted by the time the next command is read: the command and a
// `painted` written together find the new frame painted, not the window system's next update
// still to come.
void TestPreview::movePaintsBeforeTheNextCommand()
{
    QFETCH(bool, playing);
    QFETCH(QByteArray, command);
    QFETCH(QString, painted);
    const QString clip =
        script(QStringLiteral("move.avs"), QStringLiteral("frames=100\nfps=1/1\n"));
    QProcess preview;
    preview.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    preview.start(QStringLiteral(MORVANE_PREVIEW_PROGRAM), QStringList());
    QVERIFY(preview.waitForStarted());
    const auto reap = qScopeGuard([&preview] {
        preview.kill();
        preview.waitForFinished();
    });
    const auto ask = [&preview](const QByteArray& lines) {
        preview.write(lines);
        QStringList answers;
        QDeadlineTimer deadline(20000);
        while (answers.size() < lines.count('\n') && !deadline.hasExpired()) {
            if (preview.canReadLine())
                answers << QString::fromUtf8(preview.readLine()).trimmed();
            else
                preview.waitForReadyRead(100);
        }
        return answers;
    };
    QCOMPARE(ask("open " + clip.toUtf8() + '\n'), QStringList{"ok"});
    // The window is on screen once its first frame is painted.
    QTRY_COMPARE(ask("painted\n"), QStringList{"0"});
    if (playing)
        QCOMPARE(ask("play\n"), QStringList{"ok"});

    QCOMPARE(ask(command + "\npainted\n"), (QStringList{"ok", painted}));
}

void TestPreview::failureShownInThePictureWindow_data()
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
void TestPreview::failureShownInThePictureWindow()
{
    QFETCH(QString, text);
    QFETCH(int, cancelAfterMs);
    QFETCH(QString, shown);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    QVERIFY(client.open(good));
    const qint64 first = client.processId();
    QTimer canceller;
    canceller.setSingleShot(true);
    QObject::connect(&canceller, &QTimer::timeout, [&client] { client.cancel(); });
    if (cancelAfterMs >= 0)
        canceller.start(cancelAfterMs);
    const QString bad = script(QStringLiteral("bad.avs"), text);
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

QTEST_MAIN(TestPreview)
// The benchmark times a step by this stamp, so it must be taken once the picture has gone to the
// window system, on the clock every process reads alike.
void TestPreview::paintedAtStampsTheHandOver()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QCOMPARE(client.request(QStringLiteral("paintedat")), QStringLiteral("-1 0"));
    QVERIFY2(client.open(script(QStringLiteral("stamp.avs"),
                                QStringLiteral("frames=50\nfps=25/1\nframe_delay_ms=40\n"))),
             qPrintable(client.lastError()));
    QTRY_COMPARE(client.request(QStringLiteral("painted")), QStringLiteral("0"));
    const auto now = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const qint64 asked = now();
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("7")), QStringLiteral("ok"));
    QTRY_COMPARE(client.request(QStringLiteral("painted")), QStringLiteral("7"));
    const qint64 answered = now();
    const QStringList stamp = client.request(QStringLiteral("paintedat")).split(QLatin1Char(' '));
    QCOMPARE(stamp.size(), 2);
    QCOMPARE(stamp[0], QStringLiteral("7"));
    // Not before the frame had been made, which takes the stand-in 40 ms.
    QVERIFY2(
        stamp[1].toLongLong() >= asked + 40000 && stamp[1].toLongLong() <= answered,
        qPrintable(
            QStringLiteral("%1 not in %2 + 40 ms .. %3").arg(stamp[1]).arg(asked).arg(answered)));
}

void TestPreview::heldKeyMovesOnWithoutQueueing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("first"); // where the first press, not a repeat, goes from frame 20
    QTest::addColumn<int>("last");
    QTest::addColumn<Mode>("mode");

    QTest::newRow("Right") << "Right" << 10 << 21 << 30 << Mode::Paused;
    QTest::newRow("Left") << "Left" << 10 << 19 << 10 << Mode::Paused;
    QTest::newRow("Left past the start") << "Left" << 30 << 19 << 0 << Mode::Paused;
    QTest::newRow("Shift+Right") << "Shift+Right" << 4 << 45 << 120 << Mode::Paused;
    QTest::newRow("End") << "End" << 5 << 1999 << 1999 << Mode::Paused;
    // Plays once, not on and off with every repeat.
    QTest::newRow("Space") << "Space" << 4 << 20 << 20 << Mode::Playing;
}

// A held key whose repeats come faster than the frames: the repeats that piled up move on
// together, so only the first press's frame and the last are made (and shown, the first on the
// way to the last).
void TestPreview::heldKeyMovesOnWithoutQueueing()
{
    QFETCH(QString, keys);
    QFETCH(int, presses);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(Mode, mode);
    constexpr int frameMs = 150;
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(
                 script(QStringLiteral("held.avs"),
                        QStringLiteral("frames=2000\nfps=25/1\nframe_delay_ms=%1\n").arg(frameMs))),
             qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("20")), QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::painted), QStringLiteral("20"));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client.request(QStringLiteral("hold %1 %2").arg(keys).arg(presses)),
             QStringLiteral("ok"));
    if (mode == Mode::Playing) {
        QCOMPARE(client.mode(), mode);
        return;
    }
    QStringList painted;
    while (painted.value(painted.size() - 1) != QString::number(last) && clock.elapsed() < 20000) {
        const QString now = ask(client, preview::command::painted);
        if (painted.isEmpty() || painted.last() != now)
            painted << now;
    }
    // One after another, the frames would take presses * 150 ms.
    QVERIFY2(clock.elapsed() < 2 * frameMs + 400,
             qPrintable(QStringLiteral("%1 ms: %2").arg(clock.elapsed()).arg(painted.join(' '))));
    const QStringList made{QStringLiteral("20"), QString::number(first), QString::number(last)};
    for (const QString& frame : std::as_const(painted))
        QVERIFY2(made.contains(frame), qPrintable(painted.join(QLatin1Char(' '))));
    QCOMPARE(client.mode(), mode);
    const Position at = position(client);
    QCOMPARE(at.frame, last);
    QVERIFY2(at.title.startsWith(QStringLiteral("held.avs - %1/2000 - ").arg(last)),
             qPrintable(at.title));
}

// Playing, the readout moves on as a clock's does, a few times a second; once playing stops, by a
// pause or at the end, it names the frame on screen.
void TestPreview::titleMovesWhilePlayingAndHoldsTheFrameWhenStopped()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(script(QStringLiteral("clock.avs"), QStringLiteral("frames=60\nfps=25/1\n"))),
        qPrintable(client.lastError()));
    QVERIFY(client.play());
    QStringList titles;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1200 && client.mode() == Mode::Playing) {
        const QString title = ask(client, preview::command::title);
        if (titles.isEmpty() || titles.last() != title)
            titles << title;
        QTest::qWait(50);
    }
    QVERIFY2(titles.size() >= 3, qPrintable(titles.join(QLatin1String(" | "))));

    QCOMPARE(ask(client, preview::command::pause), QStringLiteral("ok"));
    const int paused = frameOnScreen(client);
    QCOMPARE(position(client).title,
             QStringLiteral("clock.avs - %1/60 - %2")
                 .arg(paused)
                 .arg(QStringLiteral("0:00:0%1.%2")
                          .arg(paused * 40 / 1000)
                          .arg(paused * 40 % 1000, 3, 10, QLatin1Char('0'))));

    QVERIFY(client.play());
    QTRY_COMPARE(client.mode(), Mode::Stopped);
    QCOMPARE(position(client).title, QStringLiteral("clock.avs - 59/60 - 0:00:02.360"));
}

#include "tst_preview.moc"
