// Moving through the clip: keys, seeks and slides show their frame at once and keep playing or
// paused as they should, a held key and a drag's burst of moves make only the frames that count,
// and a move's frame is painted, and stamped, before the next command is read.
//
// Each case drives the real preview process, through PreviewClient or over its pipes, against the
// stand-in AviSynth library (tests/preview/standin_avisynth/standin.cpp says what its scripts and
// pictures hold).

#include "tests/support/previewprocess.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QElapsedTimer>
#include <QTest>
#include <chrono>

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;
Q_DECLARE_METATYPE(Mode)

class TestPreviewMoves : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysStepAndJumpWithinTheClip_data();
    void keysStepAndJumpWithinTheClip();
    void jumpsKeepPlayingOrPaused_data();
    void jumpsKeepPlayingOrPaused();
    void scrubbingShowsOnlyTheLastFrameAskedFor_data();
    void scrubbingShowsOnlyTheLastFrameAskedFor();
    void movePaintsBeforeTheNextCommand_data();
    void movePaintsBeforeTheNextCommand();
    void paintedAtStampsTheHandOver();
    void heldKeyMovesOnWithoutQueueing_data();
    void heldKeyMovesOnWithoutQueueing();

private:
    ScriptFolder m_scripts;
};

void TestPreviewMoves::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

void TestPreviewMoves::keysStepAndJumpWithinTheClip_data()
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
void TestPreviewMoves::keysStepAndJumpWithinTheClip()
{
    QFETCH(QString, clip);
    QFETCH(QStringList, steps);
    const int frames = clip.section(QLatin1Char('\n'), 0, 0).mid(7).toInt();
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("keys.avs"), clip)),
             qPrintable(client.lastError()));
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

void TestPreviewMoves::jumpsKeepPlayingOrPaused_data()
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
void TestPreviewMoves::jumpsKeepPlayingOrPaused()
{
    QFETCH(QString, start);
    QFETCH(QString, command);
    QFETCH(int, target);
    QFETCH(bool, relative);
    QFETCH(Mode, mode);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("jumps.avs"),
                                         QStringLiteral("frames=500\nfps=25/1\n"))),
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

void TestPreviewMoves::scrubbingShowsOnlyTheLastFrameAskedFor_data()
{
    QTest::addColumn<int>("frameMs");
    // Quicker than the answers may wait: they come once the frame is on screen.
    QTest::newRow("quick frames") << 30;
    // Slower: they come without it, and it follows.
    QTest::newRow("slow frames") << 150;
}

// A drag across the slider asks for frame after frame faster than a slow script makes them:
// only the last one asked for is made, and nothing older is painted after it.
void TestPreviewMoves::scrubbingShowsOnlyTheLastFrameAskedFor()
{
    QFETCH(int, frameMs);
    // The longest the answers wait for the frame, and the bound on any answer.
    constexpr int heldAtMostMs = 50;
    constexpr int answerBoundMs = 100;
    const QString slow =
        m_scripts.write(QStringLiteral("scrub.avs"),
                        QStringLiteral("frames=2000\nframe_delay_ms=%1\n").arg(frameMs));
    PreviewProcess preview(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(preview.started());
    preview.write(QByteArray("open ") + slow.toUtf8() + '\n');
    QCOMPARE(preview.answer(), QStringLiteral("ok"));

    // Twenty moves in one go, as the window system hands over a drag's waiting moves: they are
    // handled together, so none but the last is ever made.
    QByteArray moves;
    for (int frame = 50; frame <= 1000; frame += 50)
        moves += "slide " + QByteArray::number(frame) + '\n';
    QElapsedTimer clock;
    clock.start();
    preview.write(moves);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(preview.answer(), QStringLiteral("ok"));
    // The answers wait for the frame the moves asked for, as long as it is quick to come.
    const qint64 answered = clock.elapsed();
    QVERIFY2(answered >= std::min(frameMs, heldAtMostMs) && answered < answerBoundMs,
             qPrintable(QStringLiteral("%1 ms").arg(answered)));
    QString painted;
    do {
        preview.write("painted\n");
        painted = preview.answer();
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
        QCOMPARE(preview.answer(), QStringLiteral("1000"));
        QCOMPARE(preview.answer(), QStringLiteral("1000"));
    }
    // Closed before its frame was made, a move leaves nothing to wait for: all are answered.
    preview.write("slide 1500\nclose\nmode\n");
    QCOMPARE(preview.answer(), QStringLiteral("ok"));
    QCOMPARE(preview.answer(), QStringLiteral("ok"));
    QCOMPARE(preview.answer(), QStringLiteral("none"));
}

void TestPreviewMoves::movePaintsBeforeTheNextCommand_data()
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
void TestPreviewMoves::movePaintsBeforeTheNextCommand()
{
    QFETCH(bool, playing);
    QFETCH(QByteArray, command);
    QFETCH(QString, painted);
    const QString clip =
        m_scripts.write(QStringLiteral("move.avs"), QStringLiteral("frames=100\nfps=1/1\n"));
    PreviewProcess preview(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(preview.started());
    QCOMPARE(preview.ask("open " + clip.toUtf8() + '\n'), QStringList{"ok"});
    // The window is on screen once its first frame is painted.
    QTRY_COMPARE(preview.ask("painted\n"), QStringList{"0"});
    if (playing)
        QCOMPARE(preview.ask("play\n"), QStringList{"ok"});

    QCOMPARE(preview.ask(command + "\npainted\n"), (QStringList{"ok", painted}));
}

// The benchmark times a step by this stamp, so it must be taken once the picture has gone to the
// window system, on the clock every process reads alike.
void TestPreviewMoves::paintedAtStampsTheHandOver()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QCOMPARE(client.request(QStringLiteral("paintedat")), QStringLiteral("-1 0"));
    QVERIFY2(
        client.open(m_scripts.write(QStringLiteral("stamp.avs"),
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

void TestPreviewMoves::heldKeyMovesOnWithoutQueueing_data()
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
void TestPreviewMoves::heldKeyMovesOnWithoutQueueing()
{
    QFETCH(QString, keys);
    QFETCH(int, presses);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(Mode, mode);
    constexpr int frameMs = 150;
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(
                 QStringLiteral("held.avs"),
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

QTEST_MAIN(TestPreviewMoves)
#include "tst_previewmoves.moc"
