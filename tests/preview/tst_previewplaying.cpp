// Playing: frames come due on the clip's clock, pause holds the picture and the sound alike, every
// sample is played once and in order across pauses and seeks, a clip without usable sound still
// plays, and the title's readout moves with the clock.
//
// Each case drives the real preview process through PreviewClient, against the stand-in AviSynth
// library (tests/preview/standin_avisynth/standin.cpp says what its scripts and pictures hold).

#include "tests/support/pcm.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <cmath>

using namespace morvane;
using namespace morvane::test;
using Mode = PreviewClient::Mode;

class TestPreviewPlaying : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playPauseResumeToTheEnd();
    void soundFollowsTheTone_data();
    void soundFollowsTheTone();
    void silentClipsStillPlay_data();
    void silentClipsStillPlay();
    void closedWindowPausesAndPlayShowsItAgain();
    void soundStartsOverAtEverySeek();
    void titleMovesWhilePlayingAndHoldsTheFrameWhenStopped();

private:
    ScriptFolder m_scripts;
};

namespace {

// The stand-in's tone (standin.cpp): channel c of sample i, in -0.5 .. 0.5.
double tone(qint64 i, int c, int rate)
{
    const double phase = 2 * M_PI * std::fmod(441.0 * static_cast<double>(i) / rate, 1.0);
    return std::sin(phase) / (2 * (c + 1));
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

} // namespace

void TestPreviewPlaying::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

void TestPreviewPlaying::playPauseResumeToTheEnd()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QCOMPARE(client.mode(), Mode::None);
    QVERIFY(!client.play());

    // Two seconds of pictures: 50 frames at 25 per second.
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("两秒.avs"),
                                         QStringLiteral("frames=50\nfps=25/1\n"))),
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

void TestPreviewPlaying::soundFollowsTheTone_data()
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

void TestPreviewPlaying::soundFollowsTheTone()
{
    QFETCH(QString, type);
    QFETCH(QString, played);
    QFETCH(double, tolerance);
    const QString pcm = m_scripts.path(QStringLiteral("played-%1.raw").arg(type));
    const auto restore = soundOutput(QStringLiteral("memory:") + pcm);
    constexpr int rate = 48000;
    constexpr int channels = 2;
    constexpr qint64 length = rate; // one second: 25 frames at 25 per second

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("tone.avs"),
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

void TestPreviewPlaying::silentClipsStillPlay_data()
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

void TestPreviewPlaying::silentClipsStillPlay()
{
    QFETCH(QString, audio);
    QFETCH(QString, output);
    QFETCH(bool, silent);
    const QString pcm = m_scripts.path(QStringLiteral("silent.raw"));
    QFile::remove(pcm);
    const auto restore = soundOutput(output == QLatin1String("memory:") ? output + pcm : output);

    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(m_scripts.write(QStringLiteral("silent.avs"),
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

void TestPreviewPlaying::closedWindowPausesAndPlayShowsItAgain()
{
    const QString pcm = m_scripts.path(QStringLiteral("closed.raw"));
    const auto restore = soundOutput(QStringLiteral("memory:") + pcm);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(m_scripts.write(QStringLiteral("closed.avs"),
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

// Every sample after a seek is the new place's, whether the seek came while playing or paused;
// and the sound stays in step with the picture.
void TestPreviewPlaying::soundStartsOverAtEverySeek()
{
    const QString pcm = m_scripts.path(QStringLiteral("seeks.raw"));
    const auto restore = soundOutput(QStringLiteral("memory:") + pcm);
    constexpr int rate = 48000;
    constexpr int channels = 2;
    constexpr int perFrame = rate / 25;
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(
        client.open(m_scripts.write(QStringLiteral("seeks.avs"),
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

// Playing, the readout moves on as a clock's does, a few times a second; once playing stops, by a
// pause or at the end, it names the frame on screen.
void TestPreviewPlaying::titleMovesWhilePlayingAndHoldsTheFrameWhenStopped()
{
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("clock.avs"),
                                         QStringLiteral("frames=60\nfps=25/1\n"))),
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

QTEST_MAIN(TestPreviewPlaying)
#include "tst_previewplaying.moc"
