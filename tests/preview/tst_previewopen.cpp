// Opening a script and the preview process's life: a failed open leaves nothing open, a crash, a
// cancel or a time limit ends the process and the next open starts a fresh one, an open may take
// minutes, and the process ends with its client or with its input.
//
// Each case drives the real preview process, through PreviewClient or over its pipes, against the
// stand-in AviSynth library (tests/preview/standin_avisynth/standin.cpp says what its scripts and
// pictures hold).

#include "tests/support/previewprocess.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;

class TestPreviewOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedOpenLeavesNothingOpen_data();
    void failedOpenLeavesNothingOpen();
    void crashedPreviewIsReplaced();
    void slowOpenHasNoTimeLimit();
    void openEndedEarlyEndsThePreview_data();
    void openEndedEarlyEndsThePreview();
    void callsWhileOpeningFailAtOnce();
    void previewEndsWithClient();
    void previewEndsWhenItsInputCloses_data();
    void previewEndsWhenItsInputCloses();

private:
    ScriptFolder m_scripts;
};

void TestPreviewOpen::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

void TestPreviewOpen::failedOpenLeavesNothingOpen_data()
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

void TestPreviewOpen::failedOpenLeavesNothingOpen()
{
    QFETCH(QString, text);
    QFETCH(bool, withAviSynth);
    QFETCH(QString, message);
    if (!withAviSynth)
        qputenv("AVISYNTH_LIBRARY", QFile::encodeName(m_scripts.path(QStringLiteral("none.so"))));
    const auto restore = qScopeGuard([] { qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH); });

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    if (withAviSynth) // something open before, which the failed open must close
        QVERIFY(
            client.open(m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"))));
    const QString path = text.isNull() ? m_scripts.path(QStringLiteral("missing.avs"))
                                       : m_scripts.write(QStringLiteral("bad.avs"), text);
    QVERIFY(!client.open(path));
    QVERIFY2(client.lastError().contains(message), qPrintable(client.lastError()));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());
    QCOMPARE(client.lastError(), QStringLiteral("没有打开的脚本"));
}

void TestPreviewOpen::crashedPreviewIsReplaced()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    QVERIFY(client.open(good));
    const qint64 crashed = client.processId();

    QVERIFY(!client.open(
        m_scripts.write(QStringLiteral("crash.avs"), QStringLiteral("STANDIN_CRASH\n"))));
    QCOMPARE(client.lastError(), QStringLiteral("预览意外结束"));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());

    QVERIFY2(client.open(good), qPrintable(client.lastError()));
    QVERIFY(client.processId() != 0 && client.processId() != crashed);
    QCOMPARE(client.mode(), Mode::Paused);
}

// A source filter indexing a long video takes minutes on its first open: the client waits as
// long as it takes, and its wait runs the event loop, so that the main window keeps painting.
void TestPreviewOpen::slowOpenHasNoTimeLimit()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    // Past the ten seconds a fixed limit would likely be.
    const QString slow = m_scripts.write(QStringLiteral("slow.avs"),
                                         QStringLiteral("frames=5\nopen_delay_ms=11000\n"));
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

void TestPreviewOpen::openEndedEarlyEndsThePreview_data()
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

void TestPreviewOpen::openEndedEarlyEndsThePreview()
{
    QFETCH(QString, text);
    QFETCH(int, timeoutMs);
    QFETCH(int, cancelAfterMs);
    QFETCH(QString, error);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    client.cancel(); // with no open waiting: no effect, on this open or the next
    QVERIFY(client.open(good));
    const qint64 ended = client.processId();

    QTimer canceller;
    canceller.setSingleShot(true);
    QObject::connect(&canceller, &QTimer::timeout, [&client] { client.cancel(); });
    if (cancelAfterMs >= 0)
        canceller.start(cancelAfterMs);
    QVERIFY(!client.open(m_scripts.write(QStringLiteral("late.avs"), text), timeoutMs));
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
void TestPreviewOpen::callsWhileOpeningFailAtOnce()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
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

    const QString slow = m_scripts.write(QStringLiteral("slow.avs"),
                                         QStringLiteral("frames=5\nopen_delay_ms=2000\n"));
    QVERIFY2(client.open(slow, 45000), qPrintable(client.lastError()));
    const QString busy = QStringLiteral("预览仍在打开脚本");
    QCOMPARE(said, QStringList({QStringLiteral("opening "), QStringLiteral("no play ") + busy,
                                QStringLiteral("no open ") + busy, QLatin1Char(' ') + busy}));
    QVERIFY(!client.isOpening());
    QCOMPARE(client.lastError(), QString());
    QCOMPARE(client.mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(client), 0);
}

void TestPreviewOpen::previewEndsWithClient()
{
#if defined(Q_OS_UNIX)
    qint64 pid = 0;
    {
        PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
        QVERIFY(
            client.open(m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"))));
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

void TestPreviewOpen::previewEndsWhenItsInputCloses_data()
{
    QTest::addColumn<QStringList>("commands");

    QTest::newRow("nothing open") << QStringList{QStringLiteral("mode")};
    QTest::newRow("a script open") << QStringList{QStringLiteral("open")};
    QTest::newRow("playing") << QStringList{QStringLiteral("open"), QStringLiteral("play")};
}

// A main program that crashes or is killed says no "close": its end of the pipe just closes.
void TestPreviewOpen::previewEndsWhenItsInputCloses()
{
    QFETCH(QStringList, commands);
    const QString good =
        m_scripts.write(QStringLiteral("good.avs"), QStringLiteral("frames=500\n"));
    PreviewProcess preview(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(preview.started());
    for (QString command : std::as_const(commands)) {
        if (command == preview::command::open)
            command += QLatin1Char(' ') + good;
        const QStringList answer = preview.ask(command.toUtf8() + '\n');
        QVERIFY2(answer == QStringList{QStringLiteral("ok")} ||
                     answer == QStringList{QStringLiteral("none")},
                 qPrintable(answer.join(QLatin1Char(' '))));
    }

    QProcess& process = preview.process();
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_MAIN(TestPreviewOpen)
#include "tst_previewopen.moc"
