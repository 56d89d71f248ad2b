// Turning AviSynth's bottom-up RGB32 frames upright: every pixel of small pictures whose widths
// and target rows leave pixels before, between and after the blocks the copy moves at once, with
// each kind of vector this processor has; and scaling them, each screen pixel the clip's pixel
// under its centre, nothing written outside the part painted.

#include "preview/frameimage.h"

#include <QTest>
#include <cstring>
#include <vector>

using namespace morvane::preview;

Q_DECLARE_METATYPE(morvane::preview::PictureReader)
Q_DECLARE_METATYPE(morvane::preview::PixelVectors)

namespace {

constexpr uchar sourcePadding = 0xee;
constexpr uchar targetUntouched = 0xcd;

// Every pixel differs in B, G and R from its neighbours, and A takes every kind of value,
// transparent and opaque included, none of which may show.
quint32 expectedPixel(int x, int y)
{
    return 0xff000000u | static_cast<quint32>((x * 7 + y * 3) & 0xff) << 16 |
           static_cast<quint32>(y & 0xff) << 8 | static_cast<quint32>(x & 0xff);
}

uchar alphaOf(int x, int y)
{
    return static_cast<uchar>((x * 37 + y * 101) & 0xff);
}

// A frame as AviSynth stores it: the picture's bottom row first, each row `pitch` bytes, the
// pixels' bytes B, G, R, A, then padding. The pitch is 4 or 12 past a multiple of 16, so the rows
// start at every alignment a 32-bit word can have.
std::vector<uchar> bottomUpBytes(int width, int height, int pitch)
{
    std::vector<uchar> bytes(static_cast<size_t>(pitch) * height, sourcePadding);
    for (int y = 0; y < height; ++y) {
        uchar* row = bytes.data() + static_cast<size_t>(height - 1 - y) * pitch;
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = expectedPixel(x, y);
            row[x * 4] = static_cast<uchar>(pixel);
            row[x * 4 + 1] = static_cast<uchar>(pixel >> 8);
            row[x * 4 + 2] = static_cast<uchar>(pixel >> 16);
            row[x * 4 + 3] = alphaOf(x, y);
        }
    }
    return bytes;
}

quint32 wordAt(const uchar* bytes)
{
    quint32 word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

class TestFrameImage : public QObject
{
    Q_OBJECT

private slots:
    void copiesUprightOpaqueAndWithinRows_data();
    void copiesUprightOpaqueAndWithinRows();
    void scalesToThePixelUnderEachCentre_data();
    void scalesToThePixelUnderEachCentre();
};

void TestFrameImage::copiesUprightOpaqueAndWithinRows_data()
{
    QTest::addColumn<PixelVectors>("vectors");
    QTest::addColumn<PictureReader>("reader");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("targetOffset"); // bytes past a 64-byte boundary where row 0 starts

    const char* const vectorNames[] = {"none", "SSE2", "AVX2", "AVX-512"};
    const std::pair<PictureReader, const char*> readers[] = {
        {PictureReader::ThisProcess, "this process"},
        {PictureReader::WindowingSystem, "windowing system"}};
    for (const PixelVectors vectors : availablePixelVectors()) {
        for (const auto& [reader, name] : readers) {
            // Up to three vectors of the widest kind, with pixels left before and after them.
            for (const int width : {1, 3, 4, 5, 21, 70}) {
                for (const int offset : {0, 4, 12, 16, 36, 60}) {
                    QTest::addRow("%s, %s, %d wide, target at +%d",
                                  vectorNames[static_cast<int>(vectors)], name, width, offset)
                        << vectors << reader << width << offset;
                }
            }
        }
    }
}

void TestFrameImage::copiesUprightOpaqueAndWithinRows()
{
    QFETCH(PixelVectors, vectors);
    QFETCH(PictureReader, reader);
    QFETCH(int, width);
    QFETCH(int, targetOffset);
    const int height = 5;
    const int pitch = (width * 4 + 16) | 4;
    const std::vector<uchar> source = bottomUpBytes(width, height, pitch);
    const BottomUpFrame frame{source.data(), width, height, pitch};

    // Target rows with room after each, as a backing store wider than the picture has.
    const qsizetype bytesPerLine = width * 4 + 20;
    const size_t guard = 64;
    std::vector<uchar> memory(guard + bytesPerLine * height + guard + 64, targetUntouched);
    const auto aligned = (reinterpret_cast<quintptr>(memory.data()) + guard + 63) & ~quintptr(63);
    uchar* const bits = reinterpret_cast<uchar*>(aligned) + targetOffset;

    copyUprightRgb32(frame, bits, bytesPerLine, reader, vectors);

    for (qsizetype at = 0; at < static_cast<qsizetype>(memory.size()); ++at) {
        const qsizetype inBits = memory.data() + at - bits;
        const qsizetype y = inBits >= 0 ? inBits / bytesPerLine : -1;
        const qsizetype x = inBits >= 0 ? inBits % bytesPerLine / 4 : -1;
        if (y >= 0 && y < height && x < width) {
            if (inBits % 4 == 0) {
                const quint32 pixel = wordAt(memory.data() + at);
                QVERIFY2(pixel == expectedPixel(x, y),
                         qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pixel, 8, 16, QLatin1Char('0'))
                                        .arg(expectedPixel(x, y), 8, 16, QLatin1Char('0'))));
            }
        } else {
            QVERIFY2(memory[static_cast<size_t>(at)] == targetUntouched,
                     qPrintable(QStringLiteral("byte %1 outside the picture written").arg(inBits)));
        }
    }
}

void TestFrameImage::scalesToThePixelUnderEachCentre_data()
{
    QTest::addColumn<QSize>("clip");
    QTest::addColumn<QRect>("target"); // where the picture lies in the window
    QTest::addColumn<QRect>("window"); // the part of the window painted

    QTest::newRow("fitted, 3/4") << QSize(8, 6) << QRect(0, 0, 6, 4) << QRect(0, 0, 6, 4);
    QTest::newRow("halved, centred") << QSize(10, 6) << QRect(3, 2, 5, 3) << QRect(0, 0, 11, 7);
    QTest::newRow("2:1, dragged past the left and top")
        << QSize(7, 5) << QRect(-3, -5, 14, 10) << QRect(0, 0, 9, 4);
    QTest::newRow("4:1, a window within the picture")
        << QSize(5, 4) << QRect(-2, -1, 20, 16) << QRect(3, 2, 9, 11);
    QTest::newRow("2.5:1, stretched to fit")
        << QSize(4, 3) << QRect(0, 1, 10, 7) << QRect(0, 0, 10, 9);
}

void TestFrameImage::scalesToThePixelUnderEachCentre()
{
    QFETCH(QSize, clip);
    QFETCH(QRect, target);
    QFETCH(QRect, window);
    const int pitch = (clip.width() * 4 + 16) | 4;
    const std::vector<uchar> source = bottomUpBytes(clip.width(), clip.height(), pitch);
    const BottomUpFrame frame{source.data(), clip.width(), clip.height(), pitch};
    const int width = window.right() + 3;
    const int height = window.bottom() + 3;
    const qsizetype bytesPerLine = width * 4;
    std::vector<uchar> memory(static_cast<size_t>(bytesPerLine * height), targetUntouched);

    copyScaledRgb32(frame, target, window, memory.data(), bytesPerLine);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = wordAt(memory.data() + y * bytesPerLine + x * 4);
            if (!(target & window).contains(x, y)) {
                QVERIFY2(
                    pixel == 0xcdcdcdcdu,
                    qPrintable(
                        QStringLiteral("%1,%2 outside the painted part written").arg(x).arg(y)));
                continue;
            }
            // The screen pixel's centre, in the clip's pixels.
            const int clipX =
                static_cast<int>((x - target.left() + 0.5) * clip.width() / target.width());
            const int clipY =
                static_cast<int>((y - target.top() + 0.5) * clip.height() / target.height());
            QVERIFY2(pixel == expectedPixel(clipX, clipY),
                     qPrintable(QStringLiteral("%1,%2 is %3, not the clip's %4,%5")
                                    .arg(x)
                                    .arg(y)
                                    .arg(pixel, 8, 16, QLatin1Char('0'))
                                    .arg(clipX)
                                    .arg(clipY)));
        }
}

QTEST_APPLESS_MAIN(TestFrameImage)
#include "tst_frameimage.moc"
