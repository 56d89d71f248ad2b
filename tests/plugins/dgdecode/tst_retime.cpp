// Which picture each frame shows when DirectShowSource's convertfps retimes a file, and the
// rates a script's fps turns into.

#include "plugins/dgdecode/retime.h"

#include <QTest>
#include <vector>

using namespace morvane::plugins;

// Registering both vector types lets them serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<double>)

class TestRetime : public QObject
{
    Q_OBJECT

private slots:
    void picturesAtRate_data();
    void picturesAtRate();
    void rateFromFps_data();
    void rateFromFps();
};

namespace {

// Pictures starting every `step` seconds from `from`.
std::vector<double> evenly(int count, double step, double from = 0)
{
    // Example: evenly(3, 0.04, 5.0) gives 5.0, 5.04 and 5.08; a count of 0 gives an empty list.
    std::vector<double> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back(from + i * step);
    return starts;
}

// The range is half-open: range(0, 10, 2) gives 0, 2, 4, 6, 8, and from >= to gives nothing.
std::vector<int> range(int from, int to, int step = 1)
{
    std::vector<int> result;
    for (int i = from; i < to; i += step)
        result.push_back(i);
    return result;
}

// Each picture is repeated in place, so {3, 4} becomes {3, 3, 4, 4}.
std::vector<int> twice(const std::vector<int>& pictures)
{
    std::vector<int> result;
    for (const int picture : pictures)
        result.insert(result.end(), {picture, picture});
    return result;
}

} // namespace

// Each row's starts, end and slack form the first argument of picturesAtRate and num/den the rate;
// expected lists the picture index shown by each output frame.
void TestRetime::picturesAtRate_data()
{
    QTest::addColumn<std::vector<double>>("starts");
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("slack");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");
    QTest::addColumn<std::vector<int>>("expected");

    QTest::newRow("same rate") << evenly(10, 0.04) << 0.4 << 0.0 << qint64(25) << qint64(1)
                               << range(0, 10);
    QTest::newRow("twice the rate: each picture twice")
        << evenly(10, 0.04) << 0.4 << 0.0 << qint64(50) << qint64(1) << twice(range(0, 10));
    // Pictures are 0.02 s apart, and frame k at 25 fps falls at k * 0.04 s, so it shows picture
    // 2k.
    QTest::newRow("half the rate: every other picture")
        << evenly(10, 0.02) << 0.2 << 0.0 << qint64(25) << qint64(1) << range(0, 10, 2);
    // The first picture starts at 5.0 s, yet frame 0 still shows picture 0, so frame times are
    // measured from the first start rather than from zero.
    QTest::newRow("a late first picture counts from itself")
        << evenly(10, 0.04, 5.0) << 5.4 << 0.0 << qint64(25) << qint64(1) << range(0, 10);
    // 23.976 fps stored in milliseconds: 41.708 ms is written as 42, later than the frame that
    // should show it; half a tick of slack keeps each picture on its own frame.
    std::vector<double> milliseconds;
    for (int i = 0; i < 48; ++i)
        milliseconds.push_back(std::round(i * 1001.0 / 24) / 1000);
    QTest::newRow("rounded times at their own rate")
        << milliseconds << std::round(48 * 1001.0 / 24) / 1000 << 0.0005 << qint64(2997)
        << qint64(125) << range(0, 48);
    // Slower, then faster than the clip: 0.1 s pictures repeated, 0.04 s ones every fifth
    // dropped at 20 fps.
    std::vector<double> variable = evenly(10, 0.1);
    // Twenty 0.04 s pictures follow from 1.0 s, so the clip ends at 1.0 + 20 * 0.04 = 1.8 s.
    for (const double start : evenly(20, 0.04, 1.0))
        variable.push_back(start);
    std::vector<int> variableAt20 = twice(range(0, 10));
    // At 20 fps, frame k of the second part falls at 1.0 + 0.05k s and shows picture 10 +
    // floor(1.25k): k = 0..15 gives these sixteen numbers.
    for (const int picture : {10, 11, 12, 13, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26, 27, 28})
        variableAt20.push_back(picture);
    QTest::newRow("variable timing")
        << variable << 1.8 << 0.0005 << qint64(20) << qint64(1) << variableAt20;
    QTest::newRow("one picture") << std::vector<double>{0.0} << 0.04 << 0.0 << qint64(25)
                                 << qint64(1) << std::vector<int>{0};
    // With an end of 0.01 s, less than one 0.04 s frame, the clip still yields one frame.
    QTest::newRow("a clip shorter than a frame still has one")
        << std::vector<double>{0.0} << 0.01 << 0.0 << qint64(25) << qint64(1)
        << std::vector<int>{0};
    QTest::newRow("no pictures") << std::vector<double>{} << 0.0 << 0.0 << qint64(25) << qint64(1)
                                 << std::vector<int>{};
    // A zero numerator gives no frames; rateFromFps returns 0/1 for unusable fps values.
    QTest::newRow("no rate") << evenly(10, 0.04) << 0.4 << 0.0 << qint64(0) << qint64(1)
                             << std::vector<int>{};
    // 3600 s at a million fps would be 3.6 billion frames, more than an int index can count, and
    // the expected result is empty.
    QTest::newRow("a rate beyond reason")
        << evenly(10, 0.04) << 3600.0 << 0.0 << qint64(1000000) << qint64(1) << std::vector<int>{};
}

void TestRetime::picturesAtRate()
{
    QFETCH(std::vector<double>, starts);
    QFETCH(double, end);
    QFETCH(double, slack);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    QFETCH(std::vector<int>, expected);
    // Both results are turned into QList<int> so that QCOMPARE compares them.
    const std::vector<int> pictures =
        morvane::plugins::picturesAtRate({starts, end, slack}, {num, den});
    QCOMPARE(QList<int>(pictures.begin(), pictures.end()),
             QList<int>(expected.begin(), expected.end()));
}

void TestRetime::rateFromFps_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<qint64>("num");
    QTest::addColumn<qint64>("den");

    // 23.976 * 125 = 2997, and 29.970 * 100 = 2997 in the next row.
    QTest::newRow("23.976") << 23.976 << qint64(2997) << qint64(125);
    QTest::newRow("29.970") << 29.970 << qint64(2997) << qint64(100);
    QTest::newRow("25") << 25.0 << qint64(25) << qint64(1);
    QTest::newRow("typed 30") << 30.0 << qint64(30) << qint64(1);
    // Zero, negative, NaN and near-zero fps all map to 0/1, the rate that picturesAtRate answers
    // with no frames.
    QTest::newRow("0") << 0.0 << qint64(0) << qint64(1);
    QTest::newRow("below 0") << -25.0 << qint64(0) << qint64(1);
    QTest::newRow("not a number") << std::nan("") << qint64(0) << qint64(1);
    QTest::newRow("too small to tell from 0") << 1e-9 << qint64(0) << qint64(1);
}

void TestRetime::rateFromFps()
{
    QFETCH(double, fps);
    QFETCH(qint64, num);
    QFETCH(qint64, den);
    const Rate rate = morvane::plugins::rateFromFps(fps);
    QCOMPARE(rate.num, num);
    QCOMPARE(rate.den, den);
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestRetime)
#include "tst_retime.moc"
