#include "tests/support/filebytes.h"
#include "tests/tunes/smfbytes.h"
#include "tunes/midifile.h"

#include <QTest>
#include <cmath>
#include <random>

using namespace morvane;
using morvane::test::fileBytesOrEmpty;

namespace {

// "time status data1 data2; ..." with the bytes taken back out of each packed message, or
// "none": a table row states what a file holds the way one would read it off the bytes.
QString describe(const std::optional<std::vector<MidiEvent>>& events)
{
    if (!events)
        return QStringLiteral("none");
    QStringList parts;
    for (const MidiEvent& event : *events) {
        QString part = QString::number(event.microseconds);
        for (int shift = 0; shift < 32; shift += 8) {
            const quint32 byte = event.message >> shift & 0xFF;
            if (shift < 24 || byte != 0) // a fourth byte would be a packing fault: shown then
                part += QLatin1Char(' ') + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
        }
        parts.append(part);
    }
    return parts.join(QStringLiteral("; "));
}

const QByteArray endOfTrack = "00 ff 2f 00";

// Three tracks at 96 ticks a quarter: tempo changes in the first, notes in the other two, with
// events at the same tick in both.
QByteArray threeTracks()
{
    return smf::file(1, {"00 ff 51 03 07 a1 20  60 ff 51 03 0f 42 40" + endOfTrack,
                         "00 90 3c 40  60 90 3e 40  60 80 3c 00" + endOfTrack,
                         "00 b1 07 64  30 91 40 40  60 81 40 00" + endOfTrack});
}

// The header of a file of format 0, one track, for a test to follow with chunks of its own.
QByteArray oneTrackHeader()
{
    return QByteArray::fromHex("4d546864 00000006 0000 0001 0060");
}

} // namespace

class MidiFileTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void everyTruncationIsRefused();
    void damagedTunesNeverGiveImpossibleEvents();
    void ourTunesLastAsWritten_data();
    void ourTunesLastAsWritten();
};

void MidiFileTest::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("events");

    // 96 ticks a quarter note; at the default tempo a quarter lasts 500000 us.
    QTest::newRow("one note") << smf::file(0, {"00 90 3c 40  60 80 3c 00" + endOfTrack})
                              << "0 90 3c 40; 500000 80 3c 00";
    QTest::newRow("tempo change mid-note")
        << smf::file(0, {"00 90 3c 40  30 ff 51 03 0f 42 40  30 80 3c 00" + endOfTrack})
        << "0 90 3c 40; 750000 80 3c 00"; // half a quarter at 0.5 s, half at 1 s
    QTest::newRow("running status")
        << smf::file(0, {"00 90 3c 40  30 3e 40  30 3c 00  00 3e 00" + endOfTrack})
        << "0 90 3c 40; 250000 90 3e 40; 500000 90 3c 00; 500000 90 3e 00";
    QTest::newRow("running status, one data byte")
        << smf::file(0, {"00 c0 05  10 06  00 d0 70" + endOfTrack})
        << "0 c0 05 00; 83333 c0 06 00; 83333 d0 70 00";
    QTest::newRow("pitch bend, control change, pressure")
        << smf::file(0, {"00 e0 00 40  00 b1 07 64  00 a2 3c 10" + endOfTrack})
        << "0 e0 00 40; 0 b1 07 64; 0 a2 3c 10";
    QTest::newRow("meta and sysex skipped")
        << smf::file(0, {"00 ff 03 04 6e 61 6d 65  00 f0 05 7e 7f 09 01 f7  10 90 3c 40 "
                         "00 f7 02 f3 01  00 ff 7f 00  10 80 3c 00" +
                         endOfTrack})
        << "83333 90 3c 40; 166666 80 3c 00";
    QTest::newRow("format 1 merged in time") << threeTracks()
                                             << "0 90 3c 40; 0 b1 07 64; 250000 91 40 40; "
                                                "500000 90 3e 40; 1000000 81 40 00; "
                                                "1500000 80 3c 00";
    QTest::newRow("nothing after the end of the track")
        << smf::file(0, {"00 90 3c 40  00 ff 2f 00  00 80 3c 00"}) << "0 90 3c 40";
    QTest::newRow("track ending with its chunk") << smf::file(0, {"00 90 3c 40"}) << "0 90 3c 40";
    QTest::newRow("only meta events") << smf::file(0, {"00 ff 03 00" + endOfTrack}) << "";
    QTest::newRow("chunk of another kind skipped")
        << QByteArray(oneTrackHeader() + smf::chunk("XFIH", "abc") +
                      smf::chunk("MTrk", QByteArray::fromHex("00 90 3c 40" + endOfTrack)))
        << "0 90 3c 40";
    QTest::newRow("longer header")
        << QByteArray(QByteArray::fromHex("4d546864 00000008 0000 0001 0060 abcd") +
                      smf::chunk("MTrk", QByteArray::fromHex(endOfTrack)))
        << "";

    QTest::newRow("SMPTE division")
        << smf::file(0, {"00 90 3c 40" + endOfTrack}, 0xE728) << "none"; // 25 fps, 40 a frame
    QTest::newRow("division 0") << smf::file(0, {endOfTrack}, 0) << "none";
    QTest::newRow("format 2") << smf::file(2, {endOfTrack}) << "none";
    QTest::newRow("format 0, two tracks") << smf::file(0, {endOfTrack, endOfTrack}) << "none";
    QTest::newRow("no tracks") << smf::file(1, {}) << "none";
    QTest::newRow("fewer tracks than stated")
        << smf::file(1, {endOfTrack, endOfTrack}).chopped(12) << "none";
    QTest::newRow("lying chunk length")
        << QByteArray(oneTrackHeader() + smf::chunk("MTrk",
                                                    QByteArray::fromHex("00 90 3c 40" + endOfTrack),
                                                    0x7FFFFFF0))
        << "none";
    QTest::newRow("lying meta length")
        << smf::file(0, {"00 ff 01 ff ff ff 7f 41" + endOfTrack}) << "none";
    QTest::newRow("lying sysex length")
        << smf::file(0, {"00 f0 ff ff ff 7f f7" + endOfTrack}) << "none";
    QTest::newRow("five-byte delta time")
        << smf::file(0, {"81 81 81 81 01 90 3c 40" + endOfTrack}) << "none";
    QTest::newRow("data byte with no status") << smf::file(0, {"00 3c 40" + endOfTrack}) << "none";
    QTest::newRow("running status ended by sysex")
        << smf::file(0, {"00 90 3c 40  00 f0 01 f7  00 3c 00" + endOfTrack}) << "none";
    QTest::newRow("status byte as data") << smf::file(0, {"00 90 3c c0" + endOfTrack}) << "none";
    QTest::newRow("system common message") << smf::file(0, {"00 f2 00 00" + endOfTrack}) << "none";
    QTest::newRow("longer than a day") // 2^28 ticks of 16.7 s
        << smf::file(0, {"00 ff 51 03 ff ff ff  ff ff ff 7f 90 3c 40" + endOfTrack}, 1) << "none";
    QTest::newRow("not MIDI") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << "none";
    QTest::newRow("empty") << QByteArray() << "none";
}

void MidiFileTest::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, events);

    QCOMPARE(describe(readMidiFile(file)), events);
}

void MidiFileTest::everyTruncationIsRefused()
{
    const QList<QByteArray> files{threeTracks(),
                                  fileBytesOrEmpty(QStringLiteral(":/tunes/song.mid"))};
    for (const QByteArray& file : files) {
        QVERIFY(readMidiFile(file));
        for (qsizetype length = 0; length < file.size(); ++length)
            QVERIFY2(!readMidiFile(file.left(length)), qPrintable(QString::number(length)));
    }
}

// Whatever a damaged file gives, it is something an output can take: channel messages only,
// in time order.
void MidiFileTest::damagedTunesNeverGiveImpossibleEvents()
{
    const QByteArray tune = fileBytesOrEmpty(QStringLiteral(":/tunes/song.mid"));
    QVERIFY(!tune.isEmpty());
    std::mt19937 random(20261212);
    std::uniform_int_distribution<qsizetype> position(0, tune.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int read = 0;
    for (int round = 0; round < 1000; ++round) {
        QByteArray damaged = tune;
        for (int i = 0; i < 1 + round % 8; ++i)
            damaged[position(random)] = static_cast<char>(byte(random));
        const auto events = readMidiFile(damaged);
        if (!events)
            continue;
        ++read;
        std::int64_t last = 0;
        for (const MidiEvent& event : *events) {
            const quint32 status = event.message & 0xFF;
            QVERIFY(status >= 0x80 && status < 0xF0);
            QVERIFY((event.message & 0xFF808000) == 0); // two data bytes below 0x80, no fourth
            QVERIFY(event.microseconds >= last);
            last = event.microseconds;
        }
    }
    QVERIFY2(read > 0, "no damage was survivable: the test checked nothing");
}

void MidiFileTest::ourTunesLastAsWritten_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("beatsPerMinute");

    // As assets/tunes/make-tunes.py writes them, in 4/4: the editor's tune is a bridge, four
    // sections, a bridge, four sections again, one more and the ending (4+32+4+32+8+4 bars);
    // the song an introduction, four sections, one more and the ending (2+32+8+2).
    QTest::newRow("editor") << QStringLiteral(":/tunes/editor.mid") << 84 << 76;
    QTest::newRow("song") << QStringLiteral(":/tunes/song.mid") << 44 << 92;
}

void MidiFileTest::ourTunesLastAsWritten()
{
    QFETCH(QString, resource);
    QFETCH(int, bars);
    QFETCH(int, beatsPerMinute);

    const auto events = readMidiFile(fileBytesOrEmpty(resource));
    QVERIFY(events);
    QVERIFY(events->size() > 400);
    QCOMPARE(events->front().microseconds, std::int64_t{0});
    // The last sound is the accompaniment's pluck on the last eighth, two eighths long: the tune
    // ends an eighth after its last bar.
    const auto quarter = static_cast<std::int64_t>(std::llround(60e6 / beatsPerMinute));
    QCOMPARE(events->back().microseconds, (bars * 8 + 1) * quarter / 2);
    int sounding = 0;
    for (const MidiEvent& event : *events) {
        const quint32 kind = event.message & 0xF0;
        const bool on = kind == 0x90 && (event.message >> 16) > 0;
        sounding += on ? 1 : (kind == 0x80 || kind == 0x90) ? -1 : 0;
    }
    QCOMPARE(sounding, 0); // every note that starts also ends
}

QTEST_GUILESS_MAIN(MidiFileTest)
#include "tst_midifile.moc"
