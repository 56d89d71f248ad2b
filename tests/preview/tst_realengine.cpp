// The preview against the real AviSynth+: the real preview process, driven through PreviewClient,
// loading the library MORVANE_REAL_AVISYNTH names (test.sh builds it with scripts/avisynthplus.sh
// and sets it; windows.sh does the same with an AviSynth.dll under wine), with scripts of the
// engine's own filters only. docs/preview.md ("Against the real engine") lists the cases;
// docs/realengine-notes.md has the answers they rest on, docs/windows.md what differs under wine.

#include "tests/support/pcm.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scopedenvironment.h"
#include "tests/support/scriptbytes.h"
#include "tests/support/scriptfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRect>
#include <QTest>
#include <cmath>

#if defined(Q_OS_UNIX)
#include <signal.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;

class TestRealEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesComeInOrderUprightAtTheClipsRate();
    void soundPlaysEverySampleOnceInOrder();
    void failedOpenCarriesTheEnginesMessage_data();
    void failedOpenCarriesTheEnginesMessage();
    void brokenEngineLeavesTheNextOpenWorking_data();
    void brokenEngineLeavesTheNextOpenWorking();
    void importFromAChineseFolder();
    void keysStepThroughTheEnginesFrames();
    void oddFilesMountOrFail_data();
    void oddFilesMountOrFail();
    void failedReloadKeepsThePictureUntilAGoodOne();
    void readoutAndCopyOfTheEnginesOwnFormat_data();
    void readoutAndCopyOfTheEnginesOwnFormat();

private:
    // ColorBars at our odd width, with `extra` lines after it.
    QString colorBars(const QString& name = QStringLiteral("colorbars.avs"),
                      const QString& extra = {});

    ScriptFolder m_scripts;
};

namespace {

constexpr int fpsNumerator = 30000; // ColorBars' own rate, 29.97 frames a second
constexpr int fpsDenominator = 1001;
constexpr int sampleRate = 48000; // and its sound: stereo float
constexpr int width = 636;        // not a multiple of 16: rows in memory are padded
constexpr int height = 480;

// The last frame that can have come due `nsecs` after a clock started at frame 0.
qint64 framesIn(qint64 nsecs)
{
    return nsecs * fpsNumerator / (qint64(fpsDenominator) * 1000000000);
}

// The colours over a rectangle of the picture on screen, row by row.
QStringList colours(PreviewClient& client, const QRect& rect)
{
    QStringList result;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            result << client.request(QStringLiteral("pixel %1 %2").arg(x).arg(y));
    }
    return result;
}

// ColorBars' sound at sample `i`: left, a 440 Hz tone, eleven periods in every 1200 samples;
// right, the same tone in the second half of every two seconds, silence in the first. A run of
// samples skipped or played twice shifts the tone's phase, or, for a whole number of periods,
// where the right channel starts or stops.
float colorBarsSample(qint64 i, int channel)
{
    const auto tone = static_cast<float>(std::sin(2 * M_PI * 11.0 * double(i % 1200) / 1200));
    if (channel == 0 || i % (2 * sampleRate) > sampleRate)
        return tone;
    return 0.0f;
}

// Wine's ntdll carries an export of its own, which Windows' lacks.
bool runsUnderWine()
{
#if defined(Q_OS_WIN)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

} // namespace

void TestRealEngine::initTestCase()
{
    const QString library = qEnvironmentVariable("MORVANE_REAL_AVISYNTH");
    if (library.isEmpty())
        QSKIP("MORVANE_REAL_AVISYNTH is not set, so the real AviSynth+ is not tried (test.sh "
              "builds it with scripts/avisynthplus.sh and sets it to its libavisynth.so)");
    if (!QFileInfo::exists(library))
        QSKIP(qPrintable(QStringLiteral("MORVANE_REAL_AVISYNTH names %1, which does not exist, "
                                        "so the real AviSynth+ is not tried")
                             .arg(library)));
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", QFile::encodeName(library));
    // The engine autoloads plug-ins from the home folder and from LD_LIBRARY_PATH the first time
    // a script names a function it lacks: only those built with it may answer here.
    QVERIFY(QDir().mkdir(m_scripts.path(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(m_scripts.path(QStringLiteral("home"))));
    qunsetenv("LD_LIBRARY_PATH");
    // Never a sound device: nothing is heard while the tests run, and the sound clock is known.
    qputenv("MORVANE_PREVIEW_AUDIO",
            "memory:" + QFile::encodeName(m_scripts.path(QStringLiteral("heard.f32"))));
}

QString TestRealEngine::colorBars(const QString& name, const QString& extra)
{
    return m_scripts.writeBytes(name, QStringLiteral("ColorBars(width=%1, height=%2)\n%3\n")
                                          .arg(width)
                                          .arg(height)
                                          .arg(extra)
                                          .toUtf8());
}

void TestRealEngine::picturesComeInOrderUprightAtTheClipsRate()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(colorBars(QStringLiteral("numbered.avs"), QStringLiteral("ShowFrameNumber()"))),
        qPrintable(client.lastError()));
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(client), 0);

    // ColorBars from the top: seven bars of 75 % grey, yellow, cyan, green, magenta, red, blue;
    // at the bottom -I, 100 % white, +Q, black. The frame numbers run down the right edge, so
    // the points keep away from it.
    struct Point
    {
        int x;
        int y;
        const char* colour;
    };
    constexpr Point layout[] = {
        {45, 0, "#b4b4b4"},   {136, 0, "#b4b410"},   {227, 0, "#10b4b4"},   {318, 0, "#10b410"},
        {409, 0, "#b410b4"},  {500, 0, "#b41010"},   {590, 0, "#1010b4"},   {635, 0, "#1010b4"},
        {30, 479, "#105a82"}, {170, 479, "#ebebeb"}, {270, 479, "#5c108f"}, {400, 479, "#101010"},
    };
    for (const Point& point : layout) {
        QCOMPARE(client.request(QStringLiteral("pixel %1 %2").arg(point.x).arg(point.y)),
                 QLatin1String(point.colour));
    }
    QCOMPARE(client.request(QStringLiteral("pixel %1 0").arg(width)),
             QStringLiteral("error no such point on screen"));

    // Two seconds of playing. The clock starts between sending `play` and its answer; a frame
    // on screen can be no later than the clock allows at the moment its number comes back, and
    // on a busy machine it may lag, but not by half.
    QElapsedTimer sinceSent;
    sinceSent.start();
    QVERIFY(client.play());
    const qint64 answered = sinceSent.nsecsElapsed();
    int previous = 0;
    qint64 asked = 0;
    while (sinceSent.elapsed() < 2000) {
        QTest::qWait(40);
        asked = sinceSent.nsecsElapsed();
        const int frame = frameOnScreen(client);
        const qint64 latest = framesIn(sinceSent.nsecsElapsed());
        QVERIFY2(frame >= previous && frame <= latest,
                 qPrintable(QStringLiteral("frame %1 after %2, at most %3 due")
                                .arg(frame)
                                .arg(previous)
                                .arg(latest)));
        previous = frame;
    }
    const qint64 least = framesIn(asked - answered);
    QVERIFY2(previous >= least / 2,
             qPrintable(QStringLiteral("frame %1 of %2 due").arg(previous).arg(least)));

    client.pause();
    const int held = frameOnScreen(client);
    QVERIFY(held >= previous);
    const QStringList stats = client.request(QStringLiteral("stats")).split(QLatin1Char(' '));
    QCOMPARE(stats.size(), 2);
    const int shown = stats[0].toInt();
    const int due = stats[1].toInt();
    QVERIFY2(shown <= due && shown >= due / 3,
             qPrintable(QStringLiteral("%1 frames shown of %2 due").arg(shown).arg(due)));

    // The picture held is the frame its number says: the last two digits of the topmost number
    // read as the engine draws that number on a first frame. (Each `pixel` copies the whole
    // picture, which costs milliseconds in a sanitizer build: the region is kept small.)
    const QRect digits(width - 24, 2, 24, 19);
    const QStringList onScreen = colours(client, digits);
    PreviewClient reference(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(reference.open(colorBars(QStringLiteral("reference.avs"),
                                      QStringLiteral("ShowFrameNumber(offset=%1)").arg(held))),
             qPrintable(reference.lastError()));
    QCOMPARE(onScreen, colours(reference, digits));
}

void TestRealEngine::soundPlaysEverySampleOnceInOrder()
{
    const QString heard = m_scripts.path(QStringLiteral("colorbars.f32"));
    const auto restore = soundOutput(QStringLiteral("memory:") + heard);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(colorBars()), qPrintable(client.lastError()));
    QCOMPARE(client.request(QStringLiteral("audio")), QStringLiteral("0 48000 2 f32"));

    // Three stretches of playing, the pauses before and after the right channel starts at sample
    // 48001 and before it stops at 96000, so that a skip or repeat at either resume shows.
    qint64 leastNs = 0; // the clock ran at least from each play's answer to sending its pause,
    qint64 mostNs = 0;  // at most from sending the play to the pause's answer
    for (const int until : {15, 38, 62}) {
        QElapsedTimer sinceSent;
        sinceSent.start();
        QVERIFY(client.play());
        const qint64 answered = sinceSent.nsecsElapsed();
        QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(client) >= until, 10000);
        const qint64 asked = sinceSent.nsecsElapsed();
        client.pause();
        leastNs += asked - answered;
        mostNs += sinceSent.nsecsElapsed();

        const AudioState paused = audioState(client);
        QCOMPARE(paused.rate, sampleRate);
        QCOMPARE(paused.channels, 2);
        QCOMPARE(paused.format, QStringLiteral("f32"));
        const qint64 least = leastNs * sampleRate / 1000000000;
        const qint64 most = mostNs * sampleRate / 1000000000;
        QVERIFY2(paused.delivered >= least && paused.delivered <= most,
                 qPrintable(QStringLiteral("%1 samples played, not within %2 .. %3")
                                .arg(paused.delivered)
                                .arg(least)
                                .arg(most)));
        // Held, the picture is the one the sound has reached, or the one before.
        const qint64 reached =
            paused.delivered * fpsNumerator / (qint64(sampleRate) * fpsDenominator);
        const int held = frameOnScreen(client);
        QVERIFY2(held <= reached && held >= reached - 1,
                 qPrintable(QStringLiteral("frame %1, sound at %2").arg(held).arg(reached)));
        QTest::qWait(200);
        QCOMPARE(audioState(client).delivered, paused.delivered);
        QCOMPARE(QFileInfo(heard).size(), paused.delivered * 2 * qint64(sizeof(float)));
    }

    // Every sample played is the clip's next one.
    const QVector<double> values = readPcm(heard, QStringLiteral("f32"));
    const qint64 samples = values.size() / 2;
    QVERIFY(samples > 2 * sampleRate);
    for (qint64 i = 0; i < samples; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double value = values[i * 2 + c];
            const double expected = colorBarsSample(i, c);
            if (std::abs(value - expected) > 1e-6)
                QFAIL(qPrintable(QStringLiteral("sample %1, channel %2: %3, not %4")
                                     .arg(i)
                                     .arg(c)
                                     .arg(value)
                                     .arg(expected)));
        }
    }
}

void TestRealEngine::failedOpenCarriesTheEnginesMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end"); // %1 is the script's path

    QTest::newRow("syntax error")
        << "ColorBars(width=636, height=480)\nx = 1\ny = 2 + * 3\nShowFrameNumber()\n"
        << "Script error: syntax error"
        << " / (%1, line 3, column 9)";
    QTest::newRow("no such filter")
        << "ColorBars(width=636, height=480)\nx = 1\nUndefinedFilter()\n"
        << "Script error: There is no function named 'UndefinedFilter'."
        << " / (%1, line 3)";
#if defined(Q_OS_WIN)
    // Windows' error number, then its text in the system's language.
    QTest::newRow("missing plug-in file")
        << "LoadPlugin(\"C:/nonexistent/x.dll\")\nColorBars(width=636, height=480)\n"
        << "Cannot load file 'C:/nonexistent/x.dll'. Platform returned code 126: "
        << " / (%1, line 1)";
    // The engine gives this one in UTF-8, where the script's own names come in GBK.
    QTest::newRow("missing plug-in file in a Chinese folder")
        << "LoadPlugin(\"C:/不存在的目录/x.dll\")\nColorBars(width=636, height=480)\n"
        << "Cannot load file 'C:/不存在的目录/x.dll'. Platform returned code 126: "
        << " / (%1, line 1)";
#else
    QTest::newRow("missing plug-in file")
        << "LoadPlugin(\"/nonexistent/x.so\")\nColorBars(width=636, height=480)\n"
        << "Cannot load file '/nonexistent/x.so'. Reason: /nonexistent/x.so: "
        << " / (%1, line 1)";
#endif
    QTest::newRow("stray character") << "ColorBars(width=636, height=480)\n@\n"
                                     << "unexpected character \"@\""
                                     << " / (%1, line 2, column 0)";
}

void TestRealEngine::failedOpenCarriesTheEnginesMessage()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(client.open(colorBars())); // open before: the failed open must close it
    const qint64 process = client.processId();

    const QString path =
        m_scripts.writeBytes(QStringLiteral("failing.avs"), wholeScriptBytes(text));
    QVERIFY(!client.open(path));
    const QString error = client.lastError();
    QVERIFY2(error.startsWith(start) && error.endsWith(end.arg(path)), qPrintable(error));
    QCOMPARE(client.mode(), Mode::None);
    QCOMPARE(frameOnScreen(client), -1);
    QCOMPARE(client.processId(), process); // an answer, not a crash

    // What the picture window then tells the user: the engine's words, the script and the line.
    client.showFailure();
    QCOMPARE(client.request(QStringLiteral("text")), error);
    QCOMPARE(client.request(QStringLiteral("title")), QStringLiteral("failing.avs"));
}

void TestRealEngine::brokenEngineLeavesTheNextOpenWorking_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("leastMs");
    QTest::addColumn<QString>("shown"); // in the picture window of a fresh preview

    // The stack overflows inside the engine and the process dies of SIGSEGV.
    QTest::newRow("endless recursion") << "function f(n) { return f(n + 1) }\nf(0)\n"
                                       << "预览意外结束" << 0 << "预览引擎意外结束。（信号 11）";
    // The engine spins before the script gives a clip: open has no answer, and the client
    // gives up after its limit of 10 s.
    QTest::newRow("endless loop") << "x = 0\nwhile (true) { x = x + 1 }\nColorBars()\n"
                                  << "预览没有及时回应" << 10000 << "预览没有及时回应";
}

void TestRealEngine::brokenEngineLeavesTheNextOpenWorking()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(int, leastMs);
    QFETCH(QString, shown);
    // A sanitizer's handler would report the engine's stack overflow as a fault of ours; the
    // preview dies of the signal as it does in a release build.
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    const ScopedEnvironment restore("ASAN_OPTIONS",
                                    sanitizer + (sanitizer.isEmpty() ? "" : ":") + "handle_segv=0");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = colorBars();
    QVERIFY(client.open(good));
    const qint64 broken = client.processId();

    QElapsedTimer timer;
    timer.start();
    // Opening has no time limit of its own; a test bounds it, as a user would give up.
    QVERIFY(!client.open(m_scripts.writeBytes(QStringLiteral("broken.avs"), text.toUtf8()), 10000));
    if (runsUnderWine()) {
        QEXPECT_FAIL("endless recursion",
                     "wine has no stack left to raise the overflow on: the engine's thread stops "
                     "and the process lives on without answering until the client's limit",
                     Continue);
    }
    QCOMPARE(client.lastError(), error);
    QVERIFY2(timer.elapsed() >= leastMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(client.processId(), 0);
#if defined(Q_OS_UNIX)
    // Ended and reaped: a spinning engine left behind would hold a core for good.
    QCOMPARE(::kill(static_cast<pid_t>(broken), 0), -1);
#endif
    client.showFailure();
    if (runsUnderWine()) {
        QEXPECT_FAIL("endless recursion",
                     "under wine the process does not die of the overflow, so what is shown is "
                     "the client's limit, not an ended engine",
                     Continue);
    }
    QCOMPARE(client.request(QStringLiteral("text")), shown);
    QCOMPARE(client.request(QStringLiteral("title")), QStringLiteral("broken.avs"));

    QVERIFY2(client.open(good), qPrintable(client.lastError()));
    QVERIFY(client.processId() != 0 && client.processId() != broken);
    QCOMPARE(client.mode(), Mode::Paused);
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 3);
}

void TestRealEngine::importFromAChineseFolder()
{
    const QString folder = m_scripts.path(QStringLiteral("中文目录"));
    QVERIFY(QDir().mkpath(folder));
    m_scripts.writeBytes(QStringLiteral("中文目录/inner.avs"),
                         "ColorBars(width=636, height=480)\r\n");
    const QString inner = folder + QStringLiteral("/inner.avs");
    // Written as the program writes its scripts.
    const QByteArray script = wholeScriptBytes(QStringLiteral("Import(\"%1\")\r\n").arg(inner));
    // The folder's name as the script holds it: code page 936 on Windows, UTF-8 elsewhere, the
    // file system's own, since the engine hands a script's paths to it as they are.
    const QByteArray name = systemBytes(QByteArray::fromHex("d6d0cec4c4bfc2bc"),
                                        QByteArray::fromHex("e4b8ade69687e79baee5bd95"));
    QVERIFY2(script.contains(QByteArray("/" + name + "/inner.avs\")\r\n")),
             script.toHex(' ').constData());
    const QString outer = m_scripts.writeBytes(QStringLiteral("outer.avs"), script);

#if defined(Q_OS_WIN)
    // There the engine reads a script's paths in the ANSI code page, which must be a Chinese one
    // (936, GBK) for the bytes the program writes to name the folder.
    if (QString::fromLocal8Bit(inner.toLocal8Bit()) != inner)
        QSKIP("the ANSI code page here cannot name a folder with Chinese characters: the engine "
              "would read the script's path in it");
#endif

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(outer), qPrintable(client.lastError()));
    QCOMPARE(client.request(QStringLiteral("pixel 136 0")), QStringLiteral("#b4b410"));
    QVERIFY(client.play());
    QTRY_VERIFY(frameOnScreen(client) >= 3);
}

void TestRealEngine::oddFilesMountOrFail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: the script mounts

    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    // 10 MB of statements with long comments, then the clip.
    QByteArray large;
    const QByteArray line = "x = 1 # " + QByteArray(90, 'x') + '\n';
    while (large.size() < 10 * 1024 * 1024)
        large += line;
    large += "ColorBars(width=636, height=480)\n";

    QTest::newRow("empty") << QByteArray() << "Import 没有给出剪辑";
    // A stray character first in the file: the engine names no place then.
    QTest::newRow("random bytes") << noise << "unexpected character \"";
    QTest::newRow("10 MB") << large << QString();
}

void TestRealEngine::oddFilesMountOrFail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(client.open(colorBars()));
    const qint64 process = client.processId();

    const QString path = m_scripts.writeBytes(QStringLiteral("odd.avs"), bytes);
    if (error.isEmpty()) {
        QVERIFY2(client.open(path), qPrintable(client.lastError()));
        QCOMPARE(client.request(QStringLiteral("pixel 136 0")), QStringLiteral("#b4b410"));
    } else {
        QVERIFY(!client.open(path));
        QVERIFY2(client.lastError().startsWith(error), qPrintable(client.lastError()));
        QCOMPARE(client.mode(), Mode::None);
    }
    // The same process goes on serving.
    QCOMPARE(client.processId(), process);
    QVERIFY(client.open(colorBars()));
    QCOMPARE(client.mode(), Mode::Paused);
}

// One road through the clip by the keys, as the user presses them in the picture window: each
// stop shows that frame, by the title's readout and by the number the engine draws on it.
void TestRealEngine::keysStepThroughTheEnginesFrames()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(colorBars(QStringLiteral("numbered.avs"), QStringLiteral("ShowFrameNumber()"))),
        qPrintable(client.lastError()));
    // ColorBars lasts 107892 frames, just under an hour.
    const struct
    {
        const char* key;
        int frame;
        const char* time;
    } road[] = {
        {"Right", 1, "0:00:00.033"},
        {"Right", 2, "0:00:00.066"},
        {"Shift+Right", 32, "0:00:01.067"},
        {"Left", 31, "0:00:01.034"},
        {"End", 107891, "0:59:59.963"},
        {"Right", 107891, "0:59:59.963"},
        {"Shift+Left", 107861, "0:59:58.962"},
        {"Home", 0, "0:00:00.000"},
        {"Left", 0, "0:00:00.000"},
        {"Shift+Right", 30, "0:00:01.001"},
    };
    const QRect digits(width - 24, 2, 24, 19);
    for (const auto& step : road) {
        QCOMPARE(client.request(QStringLiteral("key ") + QLatin1String(step.key)),
                 QStringLiteral("ok"));
        const Position at = position(client);
        QCOMPARE(at.frame, step.frame);
        QCOMPARE(at.title,
                 QStringLiteral("numbered.avs - %1/107892 - %2").arg(step.frame).arg(step.time));
        QCOMPARE(at.mode, Mode::Paused);
    }

    // The picture held is frame 30's: its last two digits as the engine draws them.
    QTRY_COMPARE(client.request(QStringLiteral("painted")), QStringLiteral("30"));
    const QStringList onScreen = colours(client, digits);
    PreviewClient reference(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(reference.open(colorBars(QStringLiteral("reference.avs"),
                                      QStringLiteral("ShowFrameNumber(offset=30)"))),
             qPrintable(reference.lastError()));
    QCOMPARE(onScreen, colours(reference, digits));
    // And not frame 31's, so that the comparison can tell frames apart.
    QVERIFY(client.request(QStringLiteral("key Right")) == QStringLiteral("ok"));
    QVERIFY(colours(client, digits) != onScreen);
}

// F5 on a script that now fails: the engine's message, naming the line, over the picture shown
// before; the next good script replaces both, at the same frame.
void TestRealEngine::failedReloadKeepsThePictureUntilAGoodOne()
{
    const QString name = QStringLiteral("reload.avs");
    const QString path =
        m_scripts.writeBytes(name, "BlankClip(length=100, width=320, height=240, color=$0000FF)\n");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(path), qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("5")), QStringLiteral("ok"));
    QTRY_COMPARE(ask(client, preview::command::windowPixel, QStringLiteral("5 5")),
                 QStringLiteral("#0000ff"));
    // Only F5 reloads here, each write once.
    QCOMPARE(ask(client, preview::command::follow, QStringLiteral("off")), QStringLiteral("ok"));
    const auto reloaded = [&client](int count) {
        QCOMPARE(ask(client, preview::command::key, QStringLiteral("F5")), QStringLiteral("ok"));
        QTRY_COMPARE(ask(client, preview::command::reloads), QString::number(count));
    };

    m_scripts.writeBytes(name, "BlankClip(length=100, width=320, height=240)\nx = 1\n"
                               "UndefinedFilter()\n");
    reloaded(1);
    const QString text = ask(client, preview::command::text);
    QVERIFY2(text.startsWith(
                 QStringLiteral("Script error: There is no function named 'UndefinedFilter'.")) &&
                 text.endsWith(QStringLiteral(" / (%1, line 3)").arg(path)),
             qPrintable(text));
    QCOMPARE(ask(client, preview::command::title), QStringLiteral("reload.avs - 脚本有错误"));
    QCOMPARE(ask(client, preview::command::windowPixel, QStringLiteral("5 5")),
             QStringLiteral("#0000ff"));

    m_scripts.writeBytes(name, "BlankClip(length=100, width=320, height=240, color=$FF0000)\n");
    reloaded(2);
    QCOMPARE(ask(client, preview::command::text), QStringLiteral("none"));
    QCOMPARE(frameOnScreen(client), 5);
    QTRY_COMPARE(ask(client, preview::command::windowPixel, QStringLiteral("5 5")),
                 QStringLiteral("#ff0000"));
}

void TestRealEngine::readoutAndCopyOfTheEnginesOwnFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("colours"); // the four 8x8 blocks: top left, top right, ...
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("readout");

    const QStringList yuv = {"color_yuv=$406080", "color_yuv=$50A0B0", "color_yuv=$6070E0",
                             "color_yuv=$9030F0"};
    const QStringList rgb = {"color=$102030", "color=$405060", "color=$708090", "color=$A0B0C0"};
    // Odd places: the chroma sample covering them belongs to the block they are in.
    QTest::newRow("YV12, top right")
        << "YV12" << yuv << QPoint(9, 1) << "(9, 1)  Y 80  U 160  V 176";
    QTest::newRow("YV12, bottom left")
        << "YV12" << yuv << QPoint(7, 9) << "(7, 9)  Y 96  U 112  V 224";
    QTest::newRow("YV12, bottom right")
        << "YV12" << yuv << QPoint(15, 15) << "(15, 15)  Y 144  U 48  V 240";
    QTest::newRow("YUY2, top right")
        << "YUY2" << yuv << QPoint(9, 1) << "(9, 1)  Y 80  U 160  V 176";
    QTest::newRow("YUY2, bottom left")
        << "YUY2" << yuv << QPoint(7, 9) << "(7, 9)  Y 96  U 112  V 224";
    QTest::newRow("RGB24, top right")
        << "RGB24" << rgb << QPoint(9, 1) << "(9, 1)  R 64  G 80  B 96";
    QTest::newRow("RGB24, bottom left")
        << "RGB24" << rgb << QPoint(7, 9) << "(7, 9)  R 112  G 128  B 144";
    // Beyond the classic formats: no subsampling, luma alone, 16-bit and float samples, planar
    // RGB.
    QTest::newRow("YV24, top right")
        << "YV24" << yuv << QPoint(9, 1) << "(9, 1)  Y 80  U 160  V 176";
    QTest::newRow("Y8, bottom left") << "Y8" << yuv << QPoint(7, 9) << "(7, 9)  Y 96";
    QTest::newRow("YUV420P16, bottom right")
        << "YUV420P16" << yuv << QPoint(15, 15) << "(15, 15)  Y 36864  U 12288  V 61440";
    QTest::newRow("YUV444PS, top right")
        << "YUV444PS" << yuv << QPoint(9, 1) << "(9, 1)  Y 0.3137  U 0.1255  V 0.1882";
    QTest::newRow("RGBP, top right") << "RGBP" << rgb << QPoint(9, 1) << "(9, 1)  R 64  G 80  B 96";
    QTest::newRow("RGB64, bottom left")
        << "RGB64" << rgb << QPoint(7, 9) << "(7, 9)  R 28784  G 32896  B 37008";
    QTest::newRow("RGB32, top left")
        << "RGB32" << rgb << QPoint(0, 0) << "(0, 0)  R 16  G 32  B 48";
    QTest::newRow("RGB32, bottom right")
        << "RGB32" << rgb << QPoint(15, 15) << "(15, 15)  R 160  G 176  B 192";
}

// Four blocks of known colours in the clip's own format: the value under the mouse is the
// engine's, before its conversion to RGB; the frame copied is the one the window paints.
void TestRealEngine::readoutAndCopyOfTheEnginesOwnFormat()
{
    QFETCH(QString, format);
    QFETCH(QStringList, colours);
    QFETCH(QPoint, at);
    QFETCH(QString, readout);
    QStringList blocks;
    for (int i = 0; i < 4; ++i)
        blocks << QStringLiteral("b%1 = BlankClip(length=10, width=8, height=8, pixel_type=\"%2\", "
                                 "%3)\n")
                      .arg(i)
                      .arg(format, colours[i]);
    const QString script = m_scripts.writeBytes(
        QStringLiteral("blocks.avs"),
        (blocks.join(QString()) +
         QStringLiteral("StackVertical(StackHorizontal(b0, b1), StackHorizontal(b2, b3))\n"))
            .toUtf8());
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(script), qPrintable(client.lastError()));
    QTRY_COMPARE(client.request(QStringLiteral("painted")), QStringLiteral("0"));
    QCOMPARE(client.request(QStringLiteral("mouse hover %1 %2").arg(at.x()).arg(at.y())),
             QStringLiteral("ok"));
    QCOMPARE(client.request(QStringLiteral("readout")), readout);

    QCOMPARE(client.request(QStringLiteral("key Ctrl+C")), QStringLiteral("ok"));
    const QString copied = m_scripts.path(QStringLiteral("copied.png"));
    QCOMPARE(client.request(QStringLiteral("clipboard ") + copied), QStringLiteral("ok"));
    const QImage picture(copied);
    QCOMPARE(picture.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(
                QStringLiteral("#%1").arg(picture.pixel(x, y) & 0xffffff, 6, 16, QLatin1Char('0')),
                client.request(QStringLiteral("pixel %1 %2").arg(x).arg(y)));
}

QTEST_MAIN(TestRealEngine)
#include "tst_realengine.moc"
