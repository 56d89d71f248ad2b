// UnDot's arithmetic (plugins/undot/undotplane.h) on small planes: a table per format of what a
// frame becomes, and every size from one sample up against a plain reference written from the
// definition. The plug-in itself, in the real AviSynth+, is tst_lpundot's.

#include "plugins/undot/undotplane.h"

#include <QRandomGenerator>
#include <QTest>
#include <QVector>
#include <algorithm>

using namespace morvane::plugins::undot;

Q_DECLARE_METATYPE(Layout)

namespace {

// A plane written row by row, one number a byte.
struct Plane
{
    int rowBytes = 0;
    QVector<int> bytes;
    int height() const { return rowBytes ? int(bytes.size()) / rowBytes : 0; }
};

// UnDot as a test may write it down: each byte with all eight neighbours of its component is
// clamped between their least and most; every other byte is copied.
QVector<std::uint8_t> reference(const QVector<std::uint8_t>& src, int pitch, int rowBytes,
                                int height, Layout layout)
{
    QVector<std::uint8_t> out = src;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 0; x < rowBytes; ++x) {
            const int step = x % 2 ? layout.oddStep : layout.evenStep;
            if (x < step || x + step >= rowBytes)
                continue;
            int least = 255;
            int most = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    const int value = src[(y + dy) * pitch + x + dx * step];
                    least = std::min(least, value);
                    most = std::max(most, value);
                }
            }
            out[y * pitch + x] = std::uint8_t(std::clamp<int>(src[y * pitch + x], least, most));
        }
    }
    return out;
}

// The plane through undotPlane, rows `pitch` bytes apart; the bytes between the rows' ends and
// the next rows must stay as they were in the destination.
QVector<int> filtered(const Plane& plane, Layout layout, int padding = 5)
{
    const int pitch = plane.rowBytes + padding;
    const int height = plane.height();
    QVector<std::uint8_t> src(pitch * height, 0x5A);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < plane.rowBytes; ++x)
            src[y * pitch + x] = std::uint8_t(plane.bytes[y * plane.rowBytes + x]);
    }
    QVector<std::uint8_t> dst(pitch * height, 0xA5);
    undotPlane(src.constData(), pitch, dst.data(), pitch, plane.rowBytes, height, layout);
    QVector<int> result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < pitch; ++x) {
            if (x < plane.rowBytes)
                result << dst[y * pitch + x];
            else if (dst[y * pitch + x] != 0xA5)
                return {-1}; // wrote past a row's end
        }
    }
    return result;
}

} // namespace

class TestUnDot : public QObject
{
    Q_OBJECT

private slots:
    void smallFrames_data();
    void smallFrames();
    void everySizeAgainstTheDefinition_data();
    void everySizeAgainstTheDefinition();
    void sourceIsOnlyRead();
};

void TestUnDot::smallFrames_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("rowBytes");
    QTest::addColumn<QVector<int>>("in");
    QTest::addColumn<QVector<int>>("out");

    // YV12: each plane on its own, one byte a sample; a 6x6 frame's luma, and its chroma planes
    // of 3x3, an odd size.
    const QVector<int> flat6x6(36, 16);
    auto with = [](QVector<int> plane, int rowBytes, std::initializer_list<std::pair<int, int>> at,
                   int value) {
        for (const auto& [x, y] : at)
            plane[y * rowBytes + x] = value;
        return plane;
    };
    QTest::newRow("YV12 luma: a bright dot is removed")
        << planarLayout << 6 << with(flat6x6, 6, {{2, 3}}, 235) << flat6x6;
    QTest::newRow("YV12 luma: a dark dot is removed")
        << planarLayout << 6 << with(QVector<int>(36, 128), 6, {{3, 2}}, 0)
        << QVector<int>(36, 128);
    QTest::newRow("YV12 luma: a two-pixel line across is kept")
        << planarLayout << 6 << with(flat6x6, 6, {{2, 2}, {3, 2}}, 235)
        << with(flat6x6, 6, {{2, 2}, {3, 2}}, 235);
    QTest::newRow("YV12 luma: a two-pixel line down is kept")
        << planarLayout << 6 << with(flat6x6, 6, {{2, 2}, {2, 3}}, 235)
        << with(flat6x6, 6, {{2, 2}, {2, 3}}, 235);
    QTest::newRow("YV12 luma: a two-pixel line aslant is kept")
        << planarLayout << 6 << with(flat6x6, 6, {{2, 2}, {3, 3}}, 235)
        << with(flat6x6, 6, {{2, 2}, {3, 3}}, 235);
    QTest::newRow("YV12 luma: dots on the outer rows and columns stay")
        << planarLayout << 6 << with(flat6x6, 6, {{0, 2}, {5, 3}, {2, 0}, {3, 5}, {5, 5}}, 235)
        << with(flat6x6, 6, {{0, 2}, {5, 3}, {2, 0}, {3, 5}, {5, 5}}, 235);
    QTest::newRow("YV12 luma: clamped to the neighbours, not replaced by one")
        << planarLayout << 3 << QVector<int>{10, 20, 30, 40, 100, 50, 35, 25, 15}
        << QVector<int>{10, 20, 30, 40, 50, 50, 35, 25, 15};
    QTest::newRow("YV12 luma: below the neighbours, raised to the least")
        << planarLayout << 3 << QVector<int>{10, 20, 30, 40, 1, 50, 35, 25, 15}
        << QVector<int>{10, 20, 30, 40, 10, 50, 35, 25, 15};
    QTest::newRow("YV12 luma: a ramp is left as it is")
        << planarLayout << 4 << QVector<int>{0, 10, 20, 30, 10, 20, 30, 40, 20, 30, 40, 50}
        << QVector<int>{0, 10, 20, 30, 10, 20, 30, 40, 20, 30, 40, 50};
    QTest::newRow("YV12 chroma 3x3: the one inner sample's dot is removed")
        << planarLayout << 3 << QVector<int>{128, 128, 128, 128, 240, 128, 128, 128, 128}
        << QVector<int>(9, 128);
    QTest::newRow("YV12 chroma 3x2: no inner sample, nothing changes")
        << planarLayout << 3 << QVector<int>{128, 128, 128, 128, 240, 128}
        << QVector<int>{128, 128, 128, 128, 240, 128};
    QTest::newRow("one sample") << planarLayout << 1 << QVector<int>{7} << QVector<int>{7};
    QTest::newRow("2x2") << planarLayout << 2 << QVector<int>{0, 255, 255, 0}
                         << QVector<int>{0, 255, 255, 0};

    // YUY2: Y0 U Y1 V. Luma's neighbours are the luma 2 bytes away, chroma's the same chroma of
    // the next pair, 4 bytes away. Width 6 (12 bytes a row), height 3.
    const QVector<int> yuy2Row = {16, 128, 16, 128, 16, 128, 16, 128, 16, 128, 16, 128};
    const QVector<int> yuy2 = yuy2Row + yuy2Row + yuy2Row;
    QTest::newRow("YUY2: a luma dot is removed")
        << yuy2Layout << 12 << with(yuy2, 12, {{6, 1}}, 235) << yuy2;
    QTest::newRow("YUY2: the second pixel's luma is inner, its dot removed")
        << yuy2Layout << 12 << with(yuy2, 12, {{2, 1}}, 235) << yuy2;
    QTest::newRow("YUY2: a U dot in the middle pair is removed")
        << yuy2Layout << 12 << with(yuy2, 12, {{5, 1}}, 240) << yuy2;
    QTest::newRow("YUY2: a V dot in the middle pair is removed")
        << yuy2Layout << 12 << with(yuy2, 12, {{7, 1}}, 16) << yuy2;
    QTest::newRow("YUY2: chroma of the outer pairs stays")
        << yuy2Layout << 12 << with(yuy2, 12, {{1, 1}, {11, 1}}, 240)
        << with(yuy2, 12, {{1, 1}, {11, 1}}, 240);
    QTest::newRow("YUY2: the outer pixels' luma stays")
        << yuy2Layout << 12 << with(yuy2, 12, {{0, 1}, {10, 1}}, 235)
        << with(yuy2, 12, {{0, 1}, {10, 1}}, 235);
    // Were chroma taken for luma's neighbour, 240 would be the most and the dot would stay.
    QTest::newRow("YUY2: luma never takes chroma for a neighbour") << yuy2Layout << 12
                                                                   << with(with(yuy2, 12,
                                                                                {{1, 0},
                                                                                 {3, 0},
                                                                                 {5, 0},
                                                                                 {7, 0},
                                                                                 {1, 1},
                                                                                 {3, 1},
                                                                                 {5, 1},
                                                                                 {7, 1},
                                                                                 {1, 2},
                                                                                 {3, 2},
                                                                                 {5, 2},
                                                                                 {7, 2}},
                                                                                240),
                                                                           12, {{4, 1}}, 200)
                                                                   << with(yuy2, 12,
                                                                           {{1, 0},
                                                                            {3, 0},
                                                                            {5, 0},
                                                                            {7, 0},
                                                                            {1, 1},
                                                                            {3, 1},
                                                                            {5, 1},
                                                                            {7, 1},
                                                                            {1, 2},
                                                                            {3, 2},
                                                                            {5, 2},
                                                                            {7, 2}},
                                                                           240);
    QTest::newRow("YUY2: a two-pixel luma line is kept")
        << yuy2Layout << 12 << with(yuy2, 12, {{4, 1}, {6, 1}}, 235)
        << with(yuy2, 12, {{4, 1}, {6, 1}}, 235);

    // RGB24: B G R, component by component. 3x3 pixels, then odd sizes.
    auto rgb = [](int width, int height, std::initializer_list<int> pixel) {
        QVector<int> plane;
        for (int i = 0; i < width * height; ++i)
            plane << QVector<int>(pixel);
        return plane;
    };
    const QVector<int> grey3x3 = rgb(3, 3, {100, 100, 100});
    QTest::newRow("RGB24 3x3: a white dot is removed")
        << rgb24Layout << 9 << with(grey3x3, 9, {{3, 1}, {4, 1}, {5, 1}}, 255) << grey3x3;
    QTest::newRow("RGB24 3x3: a dot in green alone is removed")
        << rgb24Layout << 9 << with(grey3x3, 9, {{4, 1}}, 200) << grey3x3;
    // Were the bytes of one pixel each other's neighbours, 200 would be the most and red's dot
    // would stay.
    const QVector<int> teal = rgb(3, 3, {10, 200, 50});
    QTest::newRow("RGB24 3x3: components never mix")
        << rgb24Layout << 9 << with(teal, 9, {{5, 1}}, 150) << teal;
    const QVector<int> grey5x3 = rgb(5, 3, {100, 100, 100});
    QTest::newRow("RGB24 5x3: a two-pixel line is kept")
        << rgb24Layout << 15
        << with(grey5x3, 15, {{6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}}, 0)
        << with(grey5x3, 15, {{6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}}, 0);
    QTest::newRow("RGB24 5x3: a dot on the left and right edges stays")
        << rgb24Layout << 15 << with(grey5x3, 15, {{0, 1}, {14, 1}}, 0)
        << with(grey5x3, 15, {{0, 1}, {14, 1}}, 0);

    // RGB32: B G R A, alpha a component like the others. 3x3, then an odd 5x5.
    const QVector<int> clear3x3 = rgb(3, 3, {0, 0, 0, 0});
    QTest::newRow("RGB32 3x3: a white opaque dot is removed, alpha too")
        << rgb32Layout << 12 << with(clear3x3, 12, {{4, 1}, {5, 1}, {6, 1}, {7, 1}}, 255)
        << clear3x3;
    const QVector<int> grey5x5 = rgb(5, 5, {90, 90, 90, 255});
    QTest::newRow("RGB32 5x5: an inner dot is removed")
        << rgb32Layout << 20 << with(grey5x5, 20, {{12, 3}, {13, 3}, {14, 3}}, 250) << grey5x5;
    QTest::newRow("RGB32 5x5: dots on the outer rows and columns stay")
        << rgb32Layout << 20
        << with(grey5x5, 20, {{0, 0}, {17, 0}, {2, 4}, {18, 4}, {0, 2}, {19, 2}}, 0)
        << with(grey5x5, 20, {{0, 0}, {17, 0}, {2, 4}, {18, 4}, {0, 2}, {19, 2}}, 0);
    QTest::newRow("RGB32 5x5: a two-pixel line down is kept")
        << rgb32Layout << 20 << with(grey5x5, 20, {{9, 1}, {9, 2}}, 0)
        << with(grey5x5, 20, {{9, 1}, {9, 2}}, 0);
}

void TestUnDot::smallFrames()
{
    QFETCH(Layout, layout);
    QFETCH(int, rowBytes);
    QFETCH(QVector<int>, in);
    QFETCH(QVector<int>, out);
    QCOMPARE(in.size() % rowBytes, 0);
    QCOMPARE(filtered({rowBytes, in}, layout), out);
}

void TestUnDot::everySizeAgainstTheDefinition_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<int>("unit"); // bytes a pixel, or a pixel pair for YUY2
    QTest::newRow("planar") << planarLayout << 1;
    QTest::newRow("YUY2") << yuy2Layout << 4;
    QTest::newRow("RGB24") << rgb24Layout << 3;
    QTest::newRow("RGB32") << rgb32Layout << 4;
}

// Random bytes, which make nearly every sample a dot of some kind, over every width from one
// unit to past several vectors and heights from one row: the fast path and the byte-at-a-time
// edges of a row must meet the reference everywhere, and touch nothing beyond a row's end.
void TestUnDot::everySizeAgainstTheDefinition()
{
    QFETCH(Layout, layout);
    QFETCH(int, unit);
    QRandomGenerator random(27);
    for (int width = 1; width <= 70; ++width) {
        for (int height = 1; height <= 5; ++height) {
            for (int padding : {0, 3, 64}) {
                const int rowBytes = width * unit;
                const int pitch = rowBytes + padding;
                QVector<std::uint8_t> src(pitch * height);
                for (auto& byte : src)
                    byte = std::uint8_t(random.bounded(256));
                QVector<std::uint8_t> dst(pitch * height, 0xA5);
                undotPlane(src.constData(), pitch, dst.data(), pitch, rowBytes, height, layout);
                const QVector<std::uint8_t> expected =
                    reference(src, pitch, rowBytes, height, layout);
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < pitch; ++x) {
                        const int want = x < rowBytes ? expected[y * pitch + x] : 0xA5;
                        if (dst[y * pitch + x] != want) {
                            QFAIL(qPrintable(QStringLiteral("width %1, height %2, padding %3: "
                                                            "byte %4 of row %5 is %6, not %7")
                                                 .arg(width)
                                                 .arg(height)
                                                 .arg(padding)
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(dst[y * pitch + x])
                                                 .arg(want)));
                        }
                    }
                }
            }
        }
    }
}

void TestUnDot::sourceIsOnlyRead()
{
    QVector<std::uint8_t> src(64 * 9);
    QRandomGenerator random(1);
    for (auto& byte : src)
        byte = std::uint8_t(random.bounded(256));
    const QVector<std::uint8_t> before = src;
    QVector<std::uint8_t> dst(src.size());
    undotPlane(src.constData(), 64, dst.data(), 64, 64, 9, yuy2Layout);
    QCOMPARE(src, before);
}

QTEST_GUILESS_MAIN(TestUnDot)
#include "tst_undot.moc"
