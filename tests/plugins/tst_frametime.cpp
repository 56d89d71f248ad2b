#include "plugins/vsfilter/frametime.h"

#include <QTest>

using namespace morvane::vsfilter;

// Which frames an event from 1.000 s to 4.000 s is on: a frame shows it when its start time,
// in whole milliseconds, is within [1000, 4000).
class TstFrameTime : public QObject
{
    Q_OBJECT

private slots:
    void eventFrames_data();
    void eventFrames();
    void longClips();
};

void TstFrameTime::eventFrames_data()
{
    QTest::addColumn<unsigned>("num");
    QTest::addColumn<unsigned>("den");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("shown");

    QTest::newRow("25 fps, 24") << 25u << 1u << 24 << false;
    QTest::newRow("25 fps, 25") << 25u << 1u << 25 << true;
    QTest::newRow("25 fps, 99") << 25u << 1u << 99 << true;
    QTest::newRow("25 fps, 100") << 25u << 1u << 100 << false;
    // 23.976: frame 23 starts at 959.3 ms, 24 at 1001.0, 95 at 3962.3, 96 at 4004.0.
    QTest::newRow("23.976 fps, 23") << 24000u << 1001u << 23 << false;
    QTest::newRow("23.976 fps, 24") << 24000u << 1001u << 24 << true;
    QTest::newRow("23.976 fps, 95") << 24000u << 1001u << 95 << true;
    QTest::newRow("23.976 fps, 96") << 24000u << 1001u << 96 << false;
    // 30000/1001: frame 30 starts at 1001.0 ms, 29 at 967.6; 119 at 3970.3, 120 at 4004.0.
    QTest::newRow("29.97 fps, 29") << 30000u << 1001u << 29 << false;
    QTest::newRow("29.97 fps, 30") << 30000u << 1001u << 30 << true;
    QTest::newRow("29.97 fps, 119") << 30000u << 1001u << 119 << true;
    QTest::newRow("29.97 fps, 120") << 30000u << 1001u << 120 << false;
}

void TstFrameTime::eventFrames()
{
    QFETCH(unsigned, num);
    QFETCH(unsigned, den);
    QFETCH(int, frame);
    QFETCH(bool, shown);

    const qint64 ms = frameStartMs(frame, num, den);
    QCOMPARE(ms >= 1000 && ms < 4000, shown);
}

// Hours into a clip, the time must not wrap around in 32 bits (frame * 1001 * 1000 does).
void TstFrameTime::longClips()
{
    QCOMPARE(frameStartMs(1000000, 24000, 1001), 41708333);
    QCOMPARE(frameStartMs(2147483647, 25, 1), Q_INT64_C(85899345880));
}

QTEST_APPLESS_MAIN(TstFrameTime)
#include "tst_frametime.moc"
