#include "plugins/vsfilter/blend.h"

#include <QTest>
#include <vector>

using namespace morvane::vsfilter;

namespace {

constexpr int guard = 2;
constexpr char guardByte = char(0xEE);

// One plane's bytes, each row followed by guard bytes that nothing may touch.
struct Plane
{
    int rowBytes;
    int rows;
    QByteArray bytes;

    Plane(int rowBytes_, int rows_, const QByteArray& fill) : rowBytes(rowBytes_), rows(rows_)
    {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < rowBytes; ++x)
                bytes += fill[x % fill.size()];
            bytes += QByteArray(guard, guardByte);
        }
    }
    int pitch() const { return rowBytes + guard; }
    // The plane with the bytes at (x, y) onwards replaced.
    Plane with(int x, int y, const QByteArray& hex) const
    {
        Plane changed = *this;
        const QByteArray values = QByteArray::fromHex(hex);
        changed.bytes.replace(y * pitch() + x, values.size(), values);
        return changed;
    }
};

struct Case
{
    PixelFormat format;
    int width;
    int height;
    std::vector<Plane> planes;
};

Case rgb32(int w, int h)
{
    return {PixelFormat::Rgb32, w, h, {Plane(w * 4, h, QByteArray::fromHex("10101010"))}};
}
Case rgb24(int w, int h)
{
    return {PixelFormat::Rgb24, w, h, {Plane(w * 3, h, QByteArray::fromHex("101010"))}};
}
Case yuy2(int w, int h)
{
    return {PixelFormat::Yuy2, w, h, {Plane(w * 2, h, QByteArray::fromHex("10801080"))}};
}
Case yv12(int w, int h)
{
    const QByteArray black = QByteArray::fromHex("10");
    const QByteArray grey = QByteArray::fromHex("80");
    return {PixelFormat::Yv12,
            w,
            h,
            {Plane(w, h, black), Plane(w / 2, h / 2, grey), Plane(w / 2, h / 2, grey)}};
}

FrameBuffer frameOf(Case& c)
{
    FrameBuffer frame;
    frame.format = c.format;
    frame.width = c.width;
    frame.height = c.height;
    for (size_t i = 0; i < c.planes.size(); ++i) {
        frame.planes[i] = reinterpret_cast<std::uint8_t*>(c.planes[i].bytes.data());
        frame.pitches[i] = c.planes[i].pitch();
    }
    return frame;
}

// Red, as every case lays it: BT.601 video levels make it Y 81, U 90, V 240.
AlphaMask redMask(int x, int y, int w, int h, const std::vector<std::uint8_t>& alpha,
                  std::uint8_t opacity = 255)
{
    return AlphaMask{x, y, w, h, w, alpha.data(), 255, 0, 0, opacity};
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TstBlend : public QObject
{
    Q_OBJECT

private slots:
    void blend_data();
    void blend();
};

void TstBlend::blend_data()
{
    QTest::addColumn<Case>("frame");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QByteArray>("alpha");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<Case>("expected");

    // Full and half coverage of a pixel: B G R, alpha byte left alone.
    {
        Case c = rgb32(3, 2);
        Case e = c;
        e.planes[0] = c.planes[0].with(4, 0,
                                       "0000ff10"
                                       "080888");
        QTest::newRow("RGB32") << c << 1 << 0 << 2 << 1 << QByteArray("\xFF\x80") << 255 << e;
    }
    {
        Case c = rgb32(1, 1);
        Case e = c;
        e.planes[0] = c.planes[0].with(0, 0, "080888");
        QTest::newRow("RGB32, half opacity")
            << c << 0 << 0 << 1 << 1 << QByteArray("\xFF") << 128 << e;
    }
    // An odd width; the mask hangs out to the left and below.
    {
        Case c = rgb24(3, 2);
        Case e = c;
        e.planes[0] = c.planes[0].with(0, 1, "0000ff");
        QTest::newRow("RGB24, odd, clipped")
            << c << -1 << 1 << 2 << 2 << QByteArray("\xFF\xFF\xFF\xFF") << 255 << e;
    }
    // Y0 U Y1 V: the second pixel covered, its pair's chroma at half.
    {
        Case c = yuy2(4, 1);
        Case e = c;
        e.planes[0] = c.planes[0].with(0, 0, "106d51b8");
        QTest::newRow("YUY2") << c << 1 << 0 << 1 << 1 << QByteArray("\xFF") << 255 << e;
    }
    // Each chroma sample of a 4x4 frame has one of its four pixels covered: a quarter.
    {
        Case c = yv12(4, 4);
        Case e = c;
        e.planes[0] = c.planes[0].with(1, 1, "5151").with(1, 2, "5151");
        e.planes[1] = c.planes[1].with(0, 0, "7676").with(0, 1, "7676");
        e.planes[2] = c.planes[2].with(0, 0, "9c9c").with(0, 1, "9c9c");
        QTest::newRow("YV12") << c << 1 << 1 << 2 << 2 << QByteArray("\xFF\xFF\xFF\xFF") << 255
                              << e;
    }
    // An odd size: the last column and row have no chroma sample of their own.
    {
        Case c = yv12(5, 3);
        Case e = c;
        e.planes[0] = c.planes[0].with(4, 2, "51");
        QTest::newRow("YV12, odd corner")
            << c << 4 << 2 << 3 << 3 << QByteArray(9, '\xFF') << 255 << e;
    }
    {
        Case c = yv12(4, 2);
        QTest::newRow("outside") << c << 4 << 0 << 2 << 2 << QByteArray(4, '\xFF') << 255 << c;
    }
}

void TstBlend::blend()
{
    QFETCH(Case, frame);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QByteArray, alpha);
    QFETCH(int, opacity);
    QFETCH(Case, expected);

    const std::vector<std::uint8_t> coverage(alpha.begin(), alpha.end());
    FrameBuffer buffer = frameOf(frame);
    morvane::vsfilter::blend(redMask(x, y, w, h, coverage, std::uint8_t(opacity)), buffer);
    for (size_t i = 0; i < frame.planes.size(); ++i)
        QCOMPARE(frame.planes[i].bytes.toHex(' '), expected.planes[i].bytes.toHex(' '));
}

QTEST_APPLESS_MAIN(TstBlend)
#include "tst_blend.moc"
