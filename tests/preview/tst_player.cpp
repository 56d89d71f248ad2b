#include "preview/player.h"
#include "tests/support/scriptfolder.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace morvane;
using namespace morvane::preview;

// The player in this process, where a test can hold the window's thread between two calls while
// the engine's thread goes on: orders of events that the preview's commands reach only by chance.
class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seekWhilePlayingIsNotAnsweredByTheFramePlayingAskedFor();

private:
    test::ScriptFolder m_scripts;
};

void TestPlayer::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

// Playing asks for the next frame at once; made before the seek and not yet taken, that frame
// still says it is the latest request's when the seek looks for its own.
void TestPlayer::seekWhilePlayingIsNotAnsweredByTheFramePlayingAskedFor()
{
    const QString clip =
        m_scripts.write(QStringLiteral("play.avs"), QStringLiteral("frames=100\nfps=1/1\n"));
    Player player;
    QSignalSpy opened(&player, &Player::openFinished);
    QVERIFY(player.open(clip));
    QVERIFY(opened.wait(5000));
    QCOMPARE(opened.first().first().toBool(), true);
    QString error;
    QVERIFY(player.play(&error));
    // The next frame is made meanwhile; its signal waits for the event loop.
    QThread::msleep(300);
    QVERIFY(player.seek(40));
    QTRY_COMPARE(player.frameShown(), 40);
    // At one frame a second, nothing else is due for a while.
    QTest::qWait(300);
    QCOMPARE(player.frameShown(), 40);
}

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
