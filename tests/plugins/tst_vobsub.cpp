/*
 * Checks VobSub reading end to end on streams made by writeVobSub: its idx text goes to
 * parseVobSubIndex, its sub bytes to readSubpicture, and both to VobSubRenderer::create, whose
 * masks are checked at chosen times. Success is an empty returned message. Fault rows check only
 * that the message contains a given phrase. The last test renders onto a smaller clip than the
 * index's size.
 */
#include "plugins/vsfilter/programstream.h"
#include "plugins/vsfilter/vobsubindex.h"
#include "plugins/vsfilter/vobsubrenderer.h"
#include "tests/plugins/vobsubwriter.h"

#include <QTest>

using namespace morvane::vsfilter;
using namespace morvane::test;

namespace {

// Only entries 1 and 2 are set, to red and green; the pictures test draws with these two indices
// and checks the red and green of each mask.
std::array<std::uint32_t, 16> palette()
{
    std::array<std::uint32_t, 16> colours{};
    colours[1] = 0xff0000;
    colours[2] = 0x00ff00;
    return colours;
}

// Four lines with no id or timestamp, so on its own it is expected to fail with "lists no
// subtitles"; org and palette entries 1 and 15 are what index() checks.
const QByteArray header("# VobSub index file, v7 (do not modify this line!)\n"
                        "size: 720x480\n"
                        "org: 4, 6\n"
                        "palette: 000000, ff0000, 00ff00, 0000ff, 000000, 000000, 000000, "
                        "000000, 000000, 000000, 000000, 000000, 000000, 000000, 000000, abcdef\n");

} // namespace

class TstVobSub : public QObject
{
    Q_OBJECT

private slots:
    void index();
    void indexFaults_data();
    void indexFaults();
    void subpictureAcrossPacks();
    void subFaults_data();
    void subFaults();
    void pictures();
    void scaledToTheClip();
};

// Only the first language, with the delays and offsets that apply to it, in time order.
void TstVobSub::index()
{
    // Worked times: the time offset of 100 applies to every stamp, the delay of 2000 only to
    // stamps after it. So 5000 becomes 5100, 1500 becomes 1600 and is sorted first, and one hour
    // becomes 3600000 + 2000 + 100. The en stream's stamp is not kept.
    const QByteArray idx = header + "time offset: 100\r\n"
                                    "id: zh, index: 3\r\n"
                                    "timestamp: 00:00:05:000, filepos: 000000800\r\n"
                                    "timestamp: 00:00:01:500, filepos: 000000000\r\n"
                                    "delay: 00:00:02:000\r\n"
                                    "timestamp: 01:00:00:000, filepos: 00000a000\r\n"
                                    "id: en, index: 4\r\n"
                                    "timestamp: 00:00:00:000, filepos: 000001000\r\n";
    VobSubIndex index;
    QCOMPARE(parseVobSubIndex(idx, index), QString());
    QCOMPARE(index.width, 720);
    QCOMPARE(index.height, 480);
    QCOMPARE(index.originX, 4);
    QCOMPARE(index.originY, 6);
    QCOMPARE(index.palette[1], 0xff0000u);
    QCOMPARE(index.palette[15], 0xabcdefu);
    QCOMPARE(index.streamIndex, 3);
    QCOMPARE(index.language, QByteArray("zh"));
    QCOMPARE(int(index.entries.size()), 3);
    QCOMPARE(index.entries[0].timeMs, 1600);
    QCOMPARE(index.entries[0].filePosition, 0);
    QCOMPARE(index.entries[1].timeMs, 5100);
    QCOMPARE(index.entries[1].filePosition, 0x800);
    QCOMPARE(index.entries[2].timeMs, 3600000 + 2000 + 100);
    QCOMPARE(index.entries[2].filePosition, 0xa000);
}

void TstVobSub::indexFaults_data()
{
    QTest::addColumn<QByteArray>("idx");
    QTest::addColumn<QString>("fault");

    // A minimal stream and stamp, appended so that a row's text lacks only the part under test.
    const QByteArray stamp("id: zh, index: 0\ntimestamp: 00:00:01:000, filepos: 000000000\n");
    QTest::newRow("empty") << QByteArray() << "gives no picture size";
    QTest::newRow("no palette") << QByteArray("size: 720x480\n") + stamp << "gives no palette";
    QTest::newRow("no subtitles") << header << "lists no subtitles";
    QTest::newRow("short palette")
        << QByteArray("size: 720x480\npalette: 000000, ffffff\n") + stamp << "line 2";
    QTest::newRow("huge size") << QByteArray("size: 99999x480\n") << "line 1";
    QTest::newRow("bad time") << header + "id: zh, index: 0\ntimestamp: 00:0x:01:000, filepos: 0\n"
                              << "line 6";
    QTest::newRow("bad position") << header +
                                         "id: zh, index: 0\ntimestamp: 00:00:01:000, filepos: zz\n"
                                  << "line 6";
}

void TstVobSub::indexFaults()
{
    QFETCH(QByteArray, idx);
    QFETCH(QString, fault);

    VobSubIndex index;
    const QString error = parseVobSubIndex(idx, index);
    QVERIFY2(error.contains(fault), qPrintable(error));
}

// A picture larger than a pack is gathered from its packs, padding and pack headers left out.
void TstVobSub::subpictureAcrossPacks()
{
    // A varying pattern gives short runs, so the encoded 200x100 picture cannot fit in one
    // 2048-byte pack.
    VobSubPicture noise = filledRectangle(0, 0, 0, 200, 100, 1, 10);
    for (size_t i = 0; i < noise.pixels.size(); ++i)
        noise.pixels[i] = std::uint8_t((i * 7 + i / 13) % 4);
    const VobSubPair pair = writeVobSub(720, 480, palette(), {noise});
    QVERIFY(pair.sub.size() > 2 * 2048);

    QByteArray subpicture;
    QCOMPARE(readSubpicture(pair.sub, 0, 0, subpicture), QString());
    QVERIFY(subpicture.size() > 2048);
    // The first two bytes, big-endian, hold the subpicture's whole size, so a match shows every
    // chunk was joined with padding and headers dropped.
    const int size =
        static_cast<unsigned char>(subpicture[0]) << 8 | static_cast<unsigned char>(subpicture[1]);
    QCOMPARE(subpicture.size(), size);
    // Another subpicture stream has no packets here.
    QVERIFY(!readSubpicture(pair.sub, 0, 1, subpicture).isEmpty());
}

void TstVobSub::subFaults_data()
{
    QTest::addColumn<QByteArray>("sub");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("fault");

    // The i % 3 pattern spreads the 300x200 picture over several packs, so cutting at 3000 bytes
    // stops it inside its second pack.
    VobSubPicture large = filledRectangle(0, 0, 0, 300, 200, 1, 10);
    for (size_t i = 0; i < large.pixels.size(); ++i)
        large.pixels[i] = std::uint8_t(i % 3);
    const QByteArray sub = writeVobSub(720, 480, palette(), {large}).sub;
    QTest::newRow("cut short") << sub.left(3000) << qint64(0) << "ends inside";
    QTest::newRow("empty") << QByteArray() << qint64(0) << "ends inside";
    QTest::newRow("past the end") << sub << sub.size() + 10 << "ends inside";
    // Bytes of 'x' do not begin a pack, so the damage is reported at the very first byte.
    QTest::newRow("not a stream") << QByteArray(4096, 'x') << qint64(0) << "damaged at byte 0";
    // Byte 100 lies inside the first pack, not on a pack boundary.
    QTest::newRow("inside a pack") << sub << qint64(100) << "damaged at byte 100";
}

void TstVobSub::subFaults()
{
    QFETCH(QByteArray, sub);
    QFETCH(qint64, position);
    QFETCH(QString, fault);

    QByteArray subpicture;
    const QString error = readSubpicture(sub, position, 0, subpicture);
    QVERIFY2(error.contains(fault), qPrintable(error));
}

// Each picture at its time, place and palette colour; nothing between them.
void TstVobSub::pictures()
{
    // Two pictures at 1000 and 5000 ms, drawn with palette indices 1 (red) and 2 (green), shown
    // for 176 and 88 ticks.
    const VobSubPair pair = writeVobSub(720, 480, palette(),
                                        {filledRectangle(1000, 100, 380, 64, 20, 1, 176),
                                         filledRectangle(5000, 10, 20, 30, 40, 2, 88)});
    VobSubIndex index;
    QCOMPARE(parseVobSubIndex(pair.idx, index), QString());
    QString error;
    auto renderer = VobSubRenderer::create(index, pair.sub, 720, 480, error);
    QVERIFY2(renderer, qPrintable(error));

    QVERIFY(renderer->masksAt(999).empty());
    const auto& first = renderer->masksAt(1000);
    QCOMPARE(int(first.size()), 1);
    QCOMPARE(first[0].x, 100);
    QCOMPARE(first[0].y, 380);
    QCOMPARE(first[0].width, 64);
    QCOMPARE(first[0].height, 20);
    QCOMPARE(first[0].red, 255);
    QCOMPARE(first[0].green, 0);
    QCOMPARE(first[0].opacity, 255);
    // Every pixel has value 1, whose contrast is 15, so the first alpha byte is fully opaque.
    QCOMPARE(first[0].alpha[0], 255);
    // stopMs(176) is 176 * 1024 / 90 = 2002 after truncation, so the mask is still there at 3001
    // and gone at 3002.
    QCOMPARE(renderer->masksAt(1000 + stopMs(176) - 1).size(), size_t(1));
    QVERIFY(renderer->masksAt(1000 + stopMs(176)).empty());
    const auto& second = renderer->masksAt(5000);
    QCOMPARE(int(second.size()), 1);
    QCOMPARE(second[0].x, 10);
    QCOMPARE(second[0].green, 255);
    QCOMPARE(second[0].red, 0);
}

// A clip resized after its source: the picture lands where it would on the resized frame.
void TstVobSub::scaledToTheClip()
{
    const VobSubPair pair =
        writeVobSub(720, 480, palette(), {filledRectangle(0, 100, 380, 64, 20, 1, 176)});
    VobSubIndex index;
    QCOMPARE(parseVobSubIndex(pair.idx, index), QString());
    QString error;
    // The clip is half the index's 720x480 size, so 100, 380, 64 and 20 become 50, 190, 32 and 10.
    auto renderer = VobSubRenderer::create(index, pair.sub, 360, 240, error);
    QVERIFY2(renderer, qPrintable(error));
    const auto& masks = renderer->masksAt(0);
    QCOMPARE(int(masks.size()), 1);
    QCOMPARE(masks[0].x, 50);
    QCOMPARE(masks[0].y, 190);
    QCOMPARE(masks[0].width, 32);
    QCOMPARE(masks[0].height, 10);
}

QTEST_APPLESS_MAIN(TstVobSub)
#include "tst_vobsub.moc"
