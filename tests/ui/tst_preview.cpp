// The preview end to end: the real preview process, driven through PreviewClient, playing clips
// of the stand-in AviSynth library (tests/ui/standin_avisynth/standin.cpp says what its scripts
// and pictures hold).

#include "ui/previewclient.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

using namespace morvane;
using Mode = PreviewClient::Mode;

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
    void crashedPreviewIsReplaced();
    void previewEndsWithClient();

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
    QTest::newRow("script gives no clip") << "result=int\n" << true << "Import gave no clip";
    QTest::newRow("no such script") << QString() << true << "couldn't open";
    QTest::newRow("no AviSynth installed") << "frames=5\n" << false << "AviSynth is not installed";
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
    QCOMPARE(client.lastError(), QStringLiteral("nothing is open"));
}

void TestPreview::crashedPreviewIsReplaced()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString good = script(QStringLiteral("good.avs"), QStringLiteral("frames=5\n"));
    QVERIFY(client.open(good));
    const qint64 crashed = client.processId();

    QVERIFY(!client.open(script(QStringLiteral("crash.avs"), QStringLiteral("STANDIN_CRASH\n"))));
    QCOMPARE(client.lastError(), QStringLiteral("the preview ended unexpectedly"));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());

    QVERIFY2(client.open(good), qPrintable(client.lastError()));
    QVERIFY(client.processId() != 0 && client.processId() != crashed);
    QCOMPARE(client.mode(), Mode::Paused);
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

QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
