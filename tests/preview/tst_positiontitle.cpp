// The picture window's title: where the picture is, in frames and in time.

#include "preview/positiontitle.h"

#include <QTest>

using namespace morvane::preview;

// Checks positionTitle against fixed titles, one row per rate or edge case, with no window
// involved.
class TestPositionTitle : public QObject
{
    Q_OBJECT

private slots:
    void readsFrameCountAndStartTime_data();
    void readsFrameCountAndStartTime();
};

void TestPositionTitle::readsFrameCountAndStartTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("frames");
    // The rate is numerator/denominator frames a second, so a frame starts frame × denominator /
    // numerator seconds in.
    QTest::addColumn<unsigned>("numerator");
    QTest::addColumn<unsigned>("denominator");
    QTest::addColumn<QString>("title");

    const QString name = QStringLiteral("预览用.AVS");
    QTest::newRow("first frame") << name << 0 << 10 << 25u << 1u
                                 << "预览用.AVS - 0/10 - 0:00:00.000";
    QTest::newRow("whole rate") << name << 1 << 10 << 25u << 1u
                                << "预览用.AVS - 1/10 - 0:00:00.040";
    // 123 × 1001 / 30000 = 4.1041 s, shown as 4.104.
    QTest::newRow("NTSC") << name << 123 << 107892 << 30000u << 1001u
                          << "预览用.AVS - 123/107892 - 0:00:04.104";
    // 66.73 ms and 116.78 ms: cut to the millisecond below, never rounded past the start.
    QTest::newRow("NTSC, cut down")
        << name << 2 << 10 << 30000u << 1001u << "预览用.AVS - 2/10 - 0:00:00.066";
    QTest::newRow("double NTSC, cut down")
        << name << 7 << 10 << 60000u << 1001u << "预览用.AVS - 7/10 - 0:00:00.116";
    // 1439 × 1001 / 24000 = 60.018 s, so the minutes field turns over to 1.
    QTest::newRow("film, past a minute")
        << name << 1439 << 2000 << 24000u << 1001u << "预览用.AVS - 1439/2000 - 0:01:00.018";
    QTest::newRow("ten hours") << name << 900000 << 900001 << 25u << 1u
                               << "预览用.AVS - 900000/900001 - 10:00:00.000";
    // 1078922 × 1001 / 30000 = 36000.03 s, ten hours and 30 ms.
    QTest::newRow("NTSC past ten hours") << name << 1078922 << 2000000 << 30000u << 1001u
                                         << "预览用.AVS - 1078922/2000000 - 10:00:00.030";
    // Products of the clip's numbers past 64 bits would wrap.
    QTest::newRow("largest numbers")
        << name << 2147483647 << 2147483647 << 4294967295u << 4294967295u
        << "预览用.AVS - 2147483647/2147483647 - 596523:14:07.000";
    // The %1 and %2 in the name must reach the title as typed, not be filled in with the numbers
    // that follow.
    QTest::newRow("name holding a place marker") << QStringLiteral("a%2b%1.avs") << 5 << 10 << 25u
                                                 << 1u << "a%2b%1.avs - 5/10 - 0:00:00.200";
}

void TestPositionTitle::readsFrameCountAndStartTime()
{
    QFETCH(QString, name);
    QFETCH(int, frame);
    QFETCH(int, frames);
    QFETCH(unsigned, numerator);
    QFETCH(unsigned, denominator);
    QFETCH(QString, title);
    // The whole title is compared at once, so name, separators, frame count and time are all
    // checked together.
    QCOMPARE(positionTitle(name, frame, frames, numerator, denominator), title);
}

// No application object is made, so the tested function runs without one.
QTEST_APPLESS_MAIN(TestPositionTitle)
#include "tst_positiontitle.moc"
