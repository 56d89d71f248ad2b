// Reloading the script in the picture window: F5 and a change of the file go back to the frame
// the window stood on, playing or paused as it was; changes coming quickly reload once, after the
// last; a script that fails keeps the last good picture with the engine's message over it.
//
// Each case drives the real preview process through PreviewClient against the stand-in AviSynth
// library (tests/preview/standin_avisynth/standin.cpp says what its scripts and pictures hold;
// the top row's blue is the frame number).

#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QElapsedTimer>
#include <QTest>

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;
Q_DECLARE_METATYPE(Mode)

namespace {

// How long after a change the file counts as quiet, in the preview process.
constexpr int quietMs = 400;

int reloads(PreviewClient& client)
{
    bool ok = false;
    const int count = ask(client, preview::command::reloads).toInt(&ok);
    return ok ? count : -1;
}

} // namespace

class TestPreviewReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reloadGoesBackToTheFrame_data();
    void reloadGoesBackToTheFrame();
    void quickChangesReloadOnceAfterTheLast();
    void failedReloadKeepsTheLastGoodPicture();
    void changeWhileReloadingIsNotLost();
    void closedWindowIsNotBroughtBackByAChange();

private:
    ScriptFolder m_scripts;
};

void TestPreviewReload::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
    // Never a sound device; the sound clock then runs as the memory output consumes.
    qputenv("MORVANE_PREVIEW_AUDIO",
            "memory:" + QFile::encodeName(m_scripts.path(QStringLiteral("heard.pcm"))));
}

void TestPreviewReload::reloadGoesBackToTheFrame_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("newFrames");   // the reloaded clip's length
    QTest::addColumn<QString>("trigger"); // F5, or a write of the file followed
    QTest::addColumn<int>("expected");    // the frame after the reload, at least

    QTest::newRow("F5 while paused") << false << 120 << "F5" << 40;
    QTest::newRow("F5 while playing") << true << 120 << "F5" << 40;
    QTest::newRow("a change while paused") << false << 120 << "write" << 40;
    QTest::newRow("a change while playing") << true << 120 << "write" << 40;
    QTest::newRow("the clip became shorter") << false << 25 << "F5" << 24;
    QTest::newRow("shorter while playing") << true << 25 << "write" << 24;
}

// The reloaded clip is told apart by its length, in the title; the frame by the picture too.
void TestPreviewReload::reloadGoesBackToTheFrame()
{
    QFETCH(bool, playing);
    QFETCH(int, newFrames);
    QFETCH(QString, trigger);
    QFETCH(int, expected);
    const QString name = QStringLiteral("reload.avs");
    // Slow enough that playing moves on by a frame or two while the test looks.
    const QString clip = QStringLiteral("frames=%1\nfps=5/1\naudio=8000/1/s16\n");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(name, clip.arg(100))), qPrintable(client.lastError()));
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("40")), QStringLiteral("ok"));
    if (playing)
        QVERIFY(client.play());
    // F5 alone reloads, not the write before it too.
    if (trigger == QLatin1String("F5"))
        QCOMPARE(ask(client, preview::command::follow, QStringLiteral("off")),
                 QStringLiteral("ok"));

    m_scripts.write(name, clip.arg(newFrames));
    if (trigger == QLatin1String("F5"))
        QCOMPARE(ask(client, preview::command::key, trigger), QStringLiteral("ok"));
    QTRY_COMPARE(reloads(client), 1);

    const Position now = position(client);
    QTest::qWait(quietMs * 2);
    QCOMPARE(reloads(client), 1);
    QCOMPARE(now.mode, playing && expected < newFrames - 1 ? Mode::Playing
                                                           : (playing ? now.mode : Mode::Paused));
    QVERIFY2(now.frame >= expected && now.frame <= expected + 3,
             qPrintable(QStringLiteral("frame %1").arg(now.frame)));
    QVERIFY2(now.title.startsWith(
                 QStringLiteral("%1 - %2/%3 - ").arg(name).arg(now.frame).arg(newFrames)),
             qPrintable(now.title));
    QCOMPARE(now.blue, now.frame);
    if (playing && expected < newFrames - 1) {
        // Playing goes on in the reloaded clip, its sound with it.
        const qint64 heard = audioState(client).delivered;
        QTRY_VERIFY(frameOnScreen(client) > now.frame);
        QTRY_VERIFY(audioState(client).delivered > heard);
    }
}

// Typing in the pane rewrites the file at every key: only the file as it is after the last key
// is opened, once it has been quiet for a while.
void TestPreviewReload::quickChangesReloadOnceAfterTheLast()
{
    const QString name = QStringLiteral("typing.avs");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(client.open(m_scripts.write(name, QStringLiteral("frames=100\n"))));
    QElapsedTimer sinceLast;
    for (int key = 1; key <= 5; ++key) {
        m_scripts.write(name, QStringLiteral("frames=%1\n").arg(100 + key));
        sinceLast.start();
        QTest::qWait(quietMs / 4);
        QCOMPARE(reloads(client), 0);
    }
    QTRY_COMPARE(reloads(client), 1);
    QVERIFY2(sinceLast.elapsed() >= quietMs, qPrintable(QString::number(sinceLast.elapsed())));
    QVERIFY(ask(client, preview::command::title).contains(QStringLiteral("/105 - ")));
    QTest::qWait(quietMs * 2);
    QCOMPARE(reloads(client), 1);
}

// The picture the user was comparing with stays; the message says what is wrong and where. The
// next script that opens cleanly takes the message away and shows its own picture.
void TestPreviewReload::failedReloadKeepsTheLastGoodPicture()
{
    const QString name = QStringLiteral("failing.avs");
    const QString good = QStringLiteral("frames=100\nwidth=320\nheight=240\n");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString path = m_scripts.write(name, good);
    QVERIFY(client.open(path));
    QCOMPARE(ask(client, preview::command::seek, QStringLiteral("30")), QStringLiteral("ok"));
    // The top row: green is x, blue the frame number.
    QTRY_COMPARE(ask(client, preview::command::windowPixel, QStringLiteral("5 0")),
                 QStringLiteral("#00051e"));

    m_scripts.write(name, good + QStringLiteral("STANDIN_FAIL\n"));
    QTRY_COMPARE(reloads(client), 1);
    QCOMPARE(
        ask(client, preview::command::text),
        QStringLiteral("Script error: the stand-in was told to fail / (%1, line 4)").arg(path));
    QCOMPARE(ask(client, preview::command::title), QStringLiteral("failing.avs - 脚本有错误"));
    QCOMPARE(ask(client, preview::command::windowPixel, QStringLiteral("5 0")),
             QStringLiteral("#00051e"));
    QVERIFY(!client.play()); // nothing to play until the script is put right

    m_scripts.write(name, QStringLiteral("frames=20\nwidth=320\nheight=240\n"));
    QTRY_COMPARE(reloads(client), 2);
    QCOMPARE(ask(client, preview::command::text), QStringLiteral("none"));
    QVERIFY(
        ask(client, preview::command::title).startsWith(QStringLiteral("failing.avs - 19/20 - ")));
    QTRY_COMPARE(ask(client, preview::command::windowPixel, QStringLiteral("5 0")),
                 QStringLiteral("#000513"));
    QCOMPARE(client.mode(), Mode::Paused);
}

// A slow source is still opening the changed script when the user changes it again: the script as
// it ends up is opened after it, not left behind by the reload under way.
void TestPreviewReload::changeWhileReloadingIsNotLost()
{
    const QString name = QStringLiteral("slow.avs");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(client.open(m_scripts.write(name, QStringLiteral("frames=100\n"))));
    m_scripts.write(name, QStringLiteral("frames=60\nopen_delay_ms=1500\n"));
    // Well into that open: the file has been quiet, and the engine takes its time.
    QTest::qWait(quietMs + 500);
    QCOMPARE(reloads(client), 0);
    m_scripts.write(name, QStringLiteral("frames=30\n"));
    QTRY_COMPARE_WITH_TIMEOUT(reloads(client), 1, 10000);
    QTRY_VERIFY(ask(client, preview::command::title).contains(QStringLiteral("/30 - ")));
}

// The user closed the picture window: typing in the pane does not make it pop up again.
void TestPreviewReload::closedWindowIsNotBroughtBackByAChange()
{
    const QString name = QStringLiteral("closed.avs");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(client.open(m_scripts.write(name, QStringLiteral("frames=100\n"))));
    QCOMPARE(ask(client, preview::command::closeWindow), QStringLiteral("ok"));
    m_scripts.write(name, QStringLiteral("frames=50\n"));
    QTest::qWait(quietMs * 3);
    QCOMPARE(reloads(client), 0);
    QCOMPARE(ask(client, preview::command::window), QStringLiteral("hidden"));
}

QTEST_MAIN(TestPreviewReload)
#include "tst_previewreload.moc"
