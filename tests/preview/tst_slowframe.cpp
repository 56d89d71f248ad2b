// A frame that takes seconds to make: the preview answers, the window acts, and nothing counts the
// process as dead for being slow. Against the stand-in library (slow_at/slow_ms) and, where the
// tests have it, the real AviSynth+ with a script that loops inside one frame.

#include "tests/support/scriptfolder.h"
#include "ui/previewclient.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

using namespace morvane;
using Mode = PreviewClient::Mode;

namespace {

// Every line is answered within this, whatever the engine is doing; close and a remount too.
constexpr qint64 answerBoundMs = 100;
// Frame 50 takes this long with the stand-in; the real engine's loop takes a few seconds too.
constexpr int slowMs = 5000;

// The line's answer and how long it took.
struct Timed
{
    QString answer;
    qint64 ms = 0;
};

Timed timed(PreviewClient& client, const QString& line)
{
    QElapsedTimer clock;
    clock.start();
    const QString answer = client.request(line);
    return {answer, clock.elapsed()};
}

#if defined(Q_OS_UNIX)
// Whether the process is still there: looked up the POSIX way, so only where there is one.
bool running(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}
#endif

} // namespace

class TestSlowFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewAnswersWhileAFrameIsMade_data();
    void previewAnswersWhileAFrameIsMade();
    void remountOrCloseGivesUpAStuckEngine_data();
    void remountOrCloseGivesUpAStuckEngine();
    void onlyALongSilenceCountsAsDead();

private:
    void addEngines();
    // Opens the row's slow script; frame 50 is the slow one.
    bool openSlow(PreviewClient& client, const QString& name);

    test::ScriptFolder m_scripts;
};

void TestSlowFrame::initTestCase()
{
    QVERIFY(m_scripts.isValid());
}

void TestSlowFrame::addEngines()
{
    QTest::addColumn<bool>("real");
    QTest::newRow("stand-in") << false;
    QTest::newRow("AviSynth+") << true;
}

bool TestSlowFrame::openSlow(PreviewClient& client, const QString& name)
{
    QFETCH(bool, real);
    const QByteArray library =
        real ? qgetenv("MORVANE_REAL_AVISYNTH") : QByteArray(MORVANE_STANDIN_AVISYNTH);
    if (library.isEmpty())
        return false;
    qputenv("AVISYNTH_LIBRARY", library);
    // AviSynth+ has no sleep: a loop of the script language's own keeps it inside frame 50 (about
    // a second on Linux, less in the Windows build under wine), and five times as long inside 70,
    // so that the notice for 70 shows wherever the loop runs quicker.
    const QString text =
        real ? QStringLiteral(
                   "BlankClip(length=100, width=64, height=48, pixel_type=\"RGB32\", "
                   "fps=25)\nScriptClip(\"\"\"\nif (current_frame == 50 || current_frame == 70) {\n"
                   "    x = 0\n    n = current_frame == 70 ? 15000000 : 3000000\n"
                   "    for (i = 0, n) { x = x + 1 }\n}\nlast\n"
                   "\"\"\")\n")
             : QStringLiteral("frames=100\nfps=25/1\nslow_at=50\nslow_ms=%1\n").arg(slowMs);
    return client.open(m_scripts.write(name, text));
}

void TestSlowFrame::previewAnswersWhileAFrameIsMade_data()
{
    addEngines();
}

void TestSlowFrame::previewAnswersWhileAFrameIsMade()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    if (!openSlow(client, QStringLiteral("slow.avs"))) {
        if (client.lastError().isEmpty())
            QSKIP("no real AviSynth+ (MORVANE_REAL_AVISYNTH)");
        QFAIL(qPrintable(client.lastError()));
    }
    const qint64 pid = client.processId();
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    QList<Timed> answers;
    const auto say = [&](const QString& line, const QString& expected) {
        const Timed got = timed(client, line);
        answers << got;
        return got.answer == expected
                   ? QString()
                   : QStringLiteral("%1: %2, not %3").arg(line, got.answer, expected);
    };
    QStringList wrong;
    // Each line while frame 50 is made, as the main window's buttons and the window's user send
    // them; the last picture stays on screen meanwhile.
    wrong << say(QStringLiteral("seek 50"), QStringLiteral("ok"));
    wrong << say(QStringLiteral("painted"), QStringLiteral("0"));
    const QString title = timed(client, QStringLiteral("title")).answer;
    QVERIFY2(title.startsWith(QStringLiteral("slow.avs - 50/100 - ")), qPrintable(title));
    wrong << say(QStringLiteral("mode"), QStringLiteral("paused"));
    wrong << say(QStringLiteral("play"), QStringLiteral("ok"));
    wrong << say(QStringLiteral("mode"), QStringLiteral("playing"));
    wrong << say(QStringLiteral("pause"), QStringLiteral("ok"));
    wrong << say(QStringLiteral("mode"), QStringLiteral("paused"));
    // A step asked for while the frame is made waits; a drag replaces it, and only the drag's
    // frame is made next.
    wrong << say(QStringLiteral("key Right"), QStringLiteral("ok"));
    wrong << say(QStringLiteral("slide 70"), QStringLiteral("ok"));
    wrong << say(QStringLiteral("resize 200 150"), QStringLiteral("ok"));
    wrong << say(QStringLiteral("windowsize"), QStringLiteral("200 150"));
    wrong.removeAll(QString());
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    for (const Timed& answer : std::as_const(answers))
        QVERIFY2(answer.ms <= answerBoundMs, qPrintable(QStringLiteral("%1 ms").arg(answer.ms)));
    QVERIFY2(sinceAsked.elapsed() < 1000,
             "the frame was quick: the test proves nothing about a slow one");
    QTRY_COMPARE(client.request(QStringLiteral("title")).left(20),
                 QStringLiteral("slow.avs - 70/100 - "));

    // Half a second without it, the window says which frame it is making (seen later on a loaded
    // machine under wine, hence the wait).
    QTRY_COMPARE_WITH_TIMEOUT(client.request(QStringLiteral("text")),
                              QStringLiteral("正在生成第 70 帧…"), 5000);
#if defined(Q_OS_UNIX)
    QVERIFY(running(pid));
#endif

    // It comes when it is done, after the one under way, and the step's frame is never made.
    QStringList painted;
    const QDeadlineTimer deadline(60000);
    while (painted.value(painted.size() - 1) != QStringLiteral("70") && !deadline.hasExpired()) {
        const QString now = client.request(QStringLiteral("painted"));
        if (painted.isEmpty() || painted.last() != now)
            painted << now;
        QTest::qWait(20);
    }
    QCOMPARE(painted.last(), QStringLiteral("70"));
    QVERIFY2(!painted.contains(QStringLiteral("51")), qPrintable(painted.join(QLatin1Char(' '))));
    QCOMPARE(client.request(QStringLiteral("text")), QStringLiteral("none"));
    QCOMPARE(client.processId(), pid);
    QCOMPARE(client.mode(), Mode::Paused);
}

void TestSlowFrame::remountOrCloseGivesUpAStuckEngine_data()
{
    addEngines();
}

// The old frame is never waited for: a remount or a close while the engine is inside it gives
// that process up, and the next script opens in a fresh one at once.
void TestSlowFrame::remountOrCloseGivesUpAStuckEngine()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    if (!openSlow(client, QStringLiteral("stuck.avs"))) {
        if (client.lastError().isEmpty())
            QSKIP("no real AviSynth+ (MORVANE_REAL_AVISYNTH)");
        QFAIL(qPrintable(client.lastError()));
    }
    const qint64 first = client.processId();
    // What opening in a fresh process costs here (under wine, seconds): the remount may take that
    // and the grace before giving up, never the rest of the old frame.
    QElapsedTimer clock;
    clock.start();
    {
        PreviewClient fresh(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
        QFETCH(bool, real);
        const QString quick =
            real ? QStringLiteral("BlankClip(length=10)\n") : QStringLiteral("frames=10\n");
        QVERIFY2(fresh.open(m_scripts.write(QStringLiteral("quick.avs"), quick)),
                 qPrintable(fresh.lastError()));
    }
    const qint64 remountBoundMs = clock.elapsed() + 1000;
    QCOMPARE(client.request(QStringLiteral("seek 50")), QStringLiteral("ok"));
    // The window's close button acts at once too.
    clock.restart();
    QCOMPARE(client.request(QStringLiteral("closewindow")), QStringLiteral("ok"));
    QCOMPARE(client.request(QStringLiteral("window")), QStringLiteral("hidden"));
    QVERIFY2(clock.elapsed() <= 2 * answerBoundMs,
             qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));

    clock.restart();
    QVERIFY2(openSlow(client, QStringLiteral("again.avs")), qPrintable(client.lastError()));
    QVERIFY2(clock.elapsed() < remountBoundMs,
             qPrintable(QStringLiteral("%1 ms of %2").arg(clock.elapsed()).arg(remountBoundMs)));
    const qint64 second = client.processId();
    QVERIFY(second != 0 && second != first);
#if defined(Q_OS_UNIX) // a process table the POSIX way
    QTRY_VERIFY(!running(first));
#endif
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(client.request(QStringLiteral("frame")), QStringLiteral("0"));

    QCOMPARE(client.request(QStringLiteral("seek 50")), QStringLiteral("ok"));
    clock.restart();
    client.close();
    QVERIFY2(clock.elapsed() <= answerBoundMs + 400,
             qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(client.processId(), 0);
#if defined(Q_OS_UNIX)
    QTRY_VERIFY(!running(second));
#endif
    QVERIFY2(openSlow(client, QStringLiteral("fresh.avs")), qPrintable(client.lastError()));
    QCOMPARE(client.mode(), Mode::Paused);
}

// A preview that answers nothing for 10 s is hung, and given up; one that answers is never
// given up for how long its frames take (above).
void TestSlowFrame::onlyALongSilenceCountsAsDead()
{
#if defined(Q_OS_UNIX)
    // Answers the open, then nothing more.
    const QString silent =
        m_scripts.write(QStringLiteral("silent.sh"),
                        QStringLiteral("#!/bin/sh\nread line\necho ok\nexec sleep 600\n"));
    QFile::setPermissions(silent, QFile::permissions(silent) | QFileDevice::ExeOwner);
    PreviewClient client(silent);
    QVERIFY(client.open(QStringLiteral("any.avs")));
    const qint64 pid = client.processId();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY2(clock.elapsed() >= 9900 && clock.elapsed() < 15000,
             qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(client.lastError(), QStringLiteral("预览没有及时回应"));
    QCOMPARE(client.processId(), 0);
    QTRY_VERIFY(!running(pid));
#else
    QSKIP("a shell script stands in for the silent preview");
#endif
}

QTEST_MAIN(TestSlowFrame)
#include "tst_slowframe.moc"
