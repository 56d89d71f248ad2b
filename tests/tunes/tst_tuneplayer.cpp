/*
 * Checks the bundled MIDI tunes and the FluidSynth-based player by what they produce. A small
 * Standard MIDI reader turns a tune's bytes into MidiFacts, and a RIFF reader turns rendered or
 * recorded WAV files into samples whose length, peak and RMS the cases judge. Playback cases send
 * the player's sound to a WAV file through recordingTo. They then watch that file with fileSize
 * and settles to tell whether sound is still being made. tinyTune builds one-note or one-rest
 * tunes that end by themselves, so a case can wait for a natural end. Cases needing a synthesizer
 * skip when synthesizerHere is false, and all cases write into the test object's one temporary
 * folder.
 */
#include "tests/support/filebytes.h"
#include "tests/support/gate.h"
#include "tunes/fluidsynth.h"
#include "tunes/fluidtuneplayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace morvane;
using morvane::test::fileBytesOrEmpty;
using morvane::test::Gate;

namespace {

// QFileInfo reports 0 for a file that does not exist, so waiting for the size to grow also covers
// a recording not yet created. A fresh QFileInfo each call avoids a cached size.
qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// ---- A small Standard MIDI file reader: what the generator promised, checked from the bytes.

struct MidiFacts
{
    // Stays -1 when the header is not recognised, so a failed parse can never compare equal to
    // format 0.
    int format = -1;
    // Counts track chunks found; readMidi replaces the count with -1 when it differs from the
    // header's declared number.
    int tracks = 0;
    // Ticks per quarter note as read from the header, kept even when the checks after it reject
    // the file.
    int division = 0;
    double seconds = 0; // of the first track, following its tempo changes
    // Note-ons with a velocity above zero, on any channel, in the first track only.
    int notes = 0;
    QSet<int> channels; // that play notes
    // Program numbers from program changes on any channel, without telling channels apart.
    QSet<int> programs;
    bool endsCleanly = false; // an end-of-track event exactly at the end of the chunk
};

// Reads a fixed slice [from, to) of a borrowed array. Reading past the end yields 0 and latches
// failed(), so a parser can read a whole field and check for failure once afterwards.
class ByteReader
{
public:
    ByteReader(const QByteArray& data, qsizetype from, qsizetype to)
        : m_data(data), m_pos(from), m_end(to)
    {
    }
    bool atEnd() const { return m_pos >= m_end; }
    bool failed() const { return m_failed; }
    qsizetype position() const { return m_pos; }
    // Returns 0 to 255, or 0 with the failure latched at the end of the slice.
    int byte()
    {
        if (atEnd()) {
            m_failed = true;
            return 0;
        }
        return static_cast<quint8>(m_data[m_pos++]);
    }
    // Most significant byte first: the bytes 01 E0 give 1 × 256 + 224 = 480; at most 4 bytes fit a
    // quint32.
    quint32 bigEndian(int bytes)
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | static_cast<quint32>(byte());
        return value;
    }
    // Seven bits per byte, high bit set while more bytes follow. For example, 82 20 gives 2 × 128
    // + 32 = 288. A fourth byte that still has its high bit set fails.
    quint32 variableLength()
    {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const int b = byte();
            value = value << 7 | static_cast<quint32>(b & 0x7F);
            if (!(b & 0x80))
                return value;
        }
        m_failed = true;
        return value;
    }
    // Clamps to the slice's end and marks failure when the count exceeds what remains, so an
    // overlong length cannot move the position past the slice.
    void skip(quint32 count)
    {
        if (count > static_cast<quint32>(m_end - m_pos))
            m_failed = true;
        m_pos = std::min<qsizetype>(m_end, m_pos + count);
    }

private:
    // Held by reference: the array must outlive the reader.
    const QByteArray& m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_failed = false;
};

// Bad and EndOfTrack both end readTrack's loop; only EndOfTrack can count as a clean end.
enum class Event { Read, EndOfTrack, Bad };

// Reads one event after its delta time.
Event readEvent(ByteReader& in, int& runningStatus, quint32& tempo, MidiFacts& facts)
{
    int status = in.byte();
    int firstData = -1;
    if (status < 0x80) { // running status: that byte was already the first data byte
        firstData = status;
        status = runningStatus;
    }
    // Meta and system-exclusive events are matched only on a real status byte. Running status
    // never applies to them, and they leave runningStatus unchanged.
    if (status == 0xFF && firstData < 0) {
        const int type = in.byte();
        const quint32 length = in.variableLength();
        // A tempo event updates the caller's tempo in place, so readTrack times every later delta
        // with it. Any other meta type, or a tempo of the wrong length, is skipped by its length.
        if (type == 0x51 && length == 3)
            tempo = in.bigEndian(3);
        else
            in.skip(length);
        if (in.failed())
            return Event::Bad;
        return type == 0x2F ? Event::EndOfTrack : Event::Read;
    }
    if ((status == 0xF0 || status == 0xF7) && firstData < 0) {
        in.skip(in.variableLength());
        return in.failed() ? Event::Bad : Event::Read;
    }
    // Reached by a running status before any channel event (runningStatus still 0) or by an
    // unhandled system byte; either ends the track as bad.
    if (status < 0x80 || status >= 0xF0)
        return Event::Bad;
    // Only channel events set the running status that later data-only events reuse.
    runningStatus = status;
    const int kind = status & 0xF0;
    const int data1 = firstData >= 0 ? firstData : in.byte();
    // Program change and channel pressure carry one data byte; every other channel event carries
    // two.
    const int data2 = kind == 0xC0 || kind == 0xD0 ? 0 : in.byte();
    // A note-on of velocity 0 acts as a note-off, so it adds neither a note nor a channel.
    if (kind == 0x90 && data2 > 0) {
        ++facts.notes;
        facts.channels.insert(status & 0x0F);
    } else if (kind == 0xC0) {
        facts.programs.insert(data1);
    }
    return in.failed() ? Event::Bad : Event::Read;
}

void readTrack(ByteReader& in, MidiFacts& facts)
{
    quint32 tempo = 500000; // microseconds a quarter note, until the file says otherwise
    int runningStatus = 0;
    Event event = Event::Read;
    while (event == Event::Read && !in.atEnd()) {
        // Seconds add as ticks × seconds per quarter ÷ division: with division 480 and the default
        // 500000 µs, a delta of 480 adds 0.5 s. The tempo used is the one before this event, so a
        // tempo change times only later deltas.
        facts.seconds += in.variableLength() * (tempo / 1e6) / facts.division;
        event = readEvent(in, runningStatus, tempo, facts);
    }
    // Clean only when end-of-track is the chunk's last byte; trailing bytes or a missing
    // end-of-track leave it false.
    facts.endsCleanly = event == Event::EndOfTrack && in.atEnd();
}

MidiFacts readMidi(const QByteArray& data)
{
    MidiFacts facts;
    ByteReader header(data, 0, data.size());
    // The file must open with the header chunk id and a header length of 6, or the facts keep
    // format -1.
    if (header.bigEndian(4) != 0x4D546864 || header.bigEndian(4) != 6)
        return facts;
    facts.format = static_cast<int>(header.bigEndian(2));
    const int declaredTracks = static_cast<int>(header.bigEndian(2));
    facts.division = static_cast<int>(header.bigEndian(2));
    // A division of 0x8000 and above marks SMPTE timing, which this reader does not convert. A
    // zero division would divide by zero in readTrack.
    if (header.failed() || declaredTracks < 1 || facts.division <= 0 || facts.division >= 0x8000)
        return facts;
    // Walks chunk by chunk while a full 8-byte chunk header remains; chunks with any other id are
    // stepped over.
    for (qsizetype pos = header.position(); pos + 8 <= data.size();) {
        ByteReader chunk(data, pos, data.size());
        const quint32 id = chunk.bigEndian(4);
        const quint32 length = chunk.bigEndian(4);
        const qsizetype body = pos + 8;
        // A chunk claiming more bytes than remain ends the walk, which leaves tracks short of the
        // declared count.
        if (length > static_cast<quint32>(data.size() - body))
            break;
        if (id == 0x4D54726B) {
            // Only the first track is parsed, so seconds, notes, channels and programs describe it
            // alone.
            if (++facts.tracks == 1) {
                ByteReader track(data, body, body + length);
                readTrack(track, facts);
            }
        }
        pos = body + length;
    }
    // Any mismatch with the declared count becomes -1, so such a file fails the comparison against
    // 1.
    if (facts.tracks != declaredTracks)
        facts.tracks = -1;
    return facts;
}

enum class Sound { Note, Rest };

// A tune of one note, or of one rest, of about the given length: quick to end by itself.
QByteArray tinyTune(int milliseconds, Sound sound = Sound::Note)
{
    // 480 ticks a quarter note at 120 beats a minute; up to 17 s, to fit two bytes.
    const int ticks = std::clamp(milliseconds * 960 / 1000, 128, 0x3FFF);
    const int on = sound == Sound::Note ? 0x64 : 0;   // a note-on of velocity 0 is a note-off
    QByteArray track = QByteArray::fromHex("00c000"); // piano
    track += QByteArray::fromHex("00903c") + static_cast<char>(on);
    // The note's length as a two-byte delta: 300 ms gives 288 ticks, written 0x82 then 0x20 (2 ×
    // 128 + 32). The clamp keeps the value within what two such bytes hold.
    track += static_cast<char>(0x80 | ticks >> 7); // the delta time, in two bytes
    track += static_cast<char>(ticks & 0x7F);
    track += QByteArray::fromHex("803c00");
    // Ends with the end-of-track meta event, so readTrack would find the track ending cleanly.
    track += QByteArray::fromHex("00ff2f00");
    QByteArray file = QByteArray::fromHex("4d546864000000060000000101e0") + "MTrk";
    char length[4];
    // The track chunk's length goes in big-endian, as the chunk layout that readMidi walks
    // expects.
    qToBigEndian<quint32>(static_cast<quint32>(track.size()), length);
    return file + QByteArray(length, 4) + track;
}

// ---- WAV files as FluidSynth writes them: 16-bit PCM in a RIFF container.

struct Wave
{
    int channels = 0;
    int rate = 0;
    int bits = 0;
    // Interleaved 16-bit samples of all channels together.
    QList<qint16> samples;

    // Sample count ÷ channels ÷ rate: 352800 samples in stereo at 44100 Hz make 4.0 s; zero
    // channels or rate give 0.
    double seconds() const
    {
        return channels && rate ? double(samples.size()) / channels / rate : 0;
    }
    // Largest magnitude, up to 32768 for the most negative sample. The cases take above 2000 as
    // audible and at most 2 as silence.
    int peak() const
    {
        int peak = 0;
        for (const qint16 s : samples)
            peak = std::max(peak, std::abs(int(s)));
        return peak;
    }
    double rms() const
    {
        double sum = 0;
        for (const qint16 s : samples)
            sum += double(s) * s;
        return samples.isEmpty() ? 0 : std::sqrt(sum / samples.size());
    }
};

// Walks the RIFF chunks after the 12-byte RIFF/WAVE preamble. It returns at the first data chunk,
// and only if a 16-bit PCM fmt chunk came before it; otherwise it gives nullopt.
std::optional<Wave> readWave(const QString& path)
{
    const QByteArray data = fileBytesOrEmpty(path);
    if (data.size() < 12 || !data.startsWith("RIFF") || data.mid(8, 4) != "WAVE")
        return std::nullopt;
    Wave wave;
    for (qsizetype pos = 12; pos + 8 <= data.size();) {
        const QByteArray id = data.mid(pos, 4);
        const qsizetype length = qFromLittleEndian<quint32>(data.constData() + pos + 4);
        // mid clamps to what is there, so a data chunk that is shorter than its stated length
        // yields the samples present.
        const QByteArray body = data.mid(pos + 8, length);
        if (id == "fmt " && body.size() >= 16) {
            if (qFromLittleEndian<quint16>(body.constData()) != 1)
                return std::nullopt; // not plain PCM
            wave.channels = qFromLittleEndian<quint16>(body.constData() + 2);
            wave.rate = static_cast<int>(qFromLittleEndian<quint32>(body.constData() + 4));
            wave.bits = qFromLittleEndian<quint16>(body.constData() + 14);
        } else if (id == "data" && wave.bits == 16) {
            // An odd trailing byte is dropped rather than read as half a sample.
            for (qsizetype i = 0; i + 1 < body.size(); i += 2)
                wave.samples.append(qFromLittleEndian<qint16>(body.constData() + i));
            return wave;
        }
        // RIFF pads odd-length chunks with one byte: a 17-byte chunk advances 8 + 17 + 1 = 26
        // bytes.
        pos += 8 + length + (length & 1);
    }
    return std::nullopt;
}

// A player that writes what it plays to a WAV file in real time, through the library's "file"
// audio driver: the stand-in for a sound card on a machine that has none.
FluidOptions recordingTo(const QString& path)
{
    FluidOptions options;
    options.audioDrivers = {QStringLiteral("file")};
    options.outputFile = path;
    return options;
}

// True once the file has kept its size for a while: nothing writes to it any more.
bool settles(const QString& path)
{
    // Compares sizes 300 ms apart, at most 20 times, about 6 s in all. A missing file reads as
    // size 0 throughout and so settles at the first comparison.
    qint64 before = fileSize(path);
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(300);
        const qint64 now = fileSize(path);
        if (now == before)
            return true;
        before = now;
    }
    return false;
}

bool soundDeviceHere()
{
    // ALSA pcm devices, or a PulseAudio or PipeWire socket in the runtime folder, count as a way
    // to play sound.
    const QStringList pcm = QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcm*")});
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !pcm.isEmpty() || (!runtime.isEmpty() && (QFile::exists(runtime + "/pulse/native") ||
                                                     QFile::exists(runtime + "/pipewire-0")));
}

// Whether FluidSynth can be heard at all. The Windows program folder ships neither FluidSynth nor
// a SoundFont: Windows plays the tunes through its own MIDI output instead, so the cases that
// listen to FluidSynth have nothing to hear there; on Linux both belong to what the build needs,
// and a case without them fails.
bool synthesizerHere()
{
#ifdef Q_OS_WIN
    // Decided by whether the library loads when given default arguments.
    return fluid::load({}) != nullptr;
#else
    return true;
#endif
}
constexpr char noSynthesizer[] =
    "no FluidSynth in the Windows build: Windows plays tunes through its own MIDI output, "
    "tested in tst_midioutplayer";

const QString editorTune = QStringLiteral(":/tunes/editor.mid");
const QString song = QStringLiteral(":/tunes/song.mid");
constexpr int loadWait = 15000; // ms: the library and a SoundFont of a few MB on a busy machine

} // namespace

class TunePlayerTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each case but only checks the folder. Files from earlier cases and rows stay,
    // because the folder lives as long as the test object.
    void init() { QVERIFY(m_dir.isValid()); }

    void tunesAreSingleTrackFiles_data();
    void tunesAreSingleTrackFiles();
    void renderedTuneIsAudible_data();
    void renderedTuneIsAudible();
    void renderWithoutMeansWritesNothing_data();
    void renderWithoutMeansWritesNothing();
    void renderFallsBackToNextSoundFont();
    void soundFontFromEnvironmentComesFirst();

    void stopEndsPlayingTune();
    void stopWhileLoadingMeansNeverStarting();
    void newTuneReplacesOld();
    void newTuneWhileLoadingIsTheOneThatPlays();
    void noNoteRingsIntoTheNextTune();
    void stopWhenNothingPlaysDoesNothing();
    void unplayableTuneIsSilent_data();
    void unplayableTuneIsSilent();
    void noSoundCardMeansSilence();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TunePlayerTest::tunesAreSingleTrackFiles_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("division");
    QTest::addColumn<double>("shortest");
    QTest::addColumn<double>("longest");
    // Each row gives a tune's expected division and the range its first track's playing time must
    // fall in, in seconds.
    QTest::newRow("editorTune") << editorTune << 480 << 240.0 << 300.0;
    QTest::newRow("song") << song << 120 << 90.0 << 180.0;
}

void TunePlayerTest::tunesAreSingleTrackFiles()
{
    QFETCH(QString, resource);
    QFETCH(int, division);
    QFETCH(double, shortest);
    QFETCH(double, longest);

    // Empty bytes would leave format -1, so an unreadable resource fails at the first comparison.
    const MidiFacts facts = readMidi(fileBytesOrEmpty(resource));
    QCOMPARE(facts.format, 0);
    QCOMPARE(facts.tracks, 1);
    QCOMPARE(facts.division, division);
    QVERIFY(facts.endsCleanly);
    QVERIFY2(facts.seconds >= shortest && facts.seconds <= longest,
             qPrintable(QString::number(facts.seconds)));
    QVERIFY(facts.notes > 200);
    QVERIFY2(facts.channels.size() >= 2, "a tune and its accompaniment, on channels of their own");
    QVERIFY(facts.programs.size() >= 2);
}

void TunePlayerTest::renderedTuneIsAudible_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("editorTune") << editorTune;
    QTest::newRow("song") << song;
}

void TunePlayerTest::renderedTuneIsAudible()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    QFETCH(QString, resource);
    const QString wav = path(QStringLiteral("rendered.wav"));

    QVERIFY(renderTune(fileBytesOrEmpty(resource), wav, 4.0));

    const auto wave = readWave(wav);
    QVERIFY(wave);
    // The render must be stereo at 44100 Hz and within 50 ms of the 4 seconds asked for.
    QCOMPARE(wave->channels, 2);
    QCOMPARE(wave->rate, 44100);
    QVERIFY2(std::abs(wave->seconds() - 4.0) < 0.05, qPrintable(QString::number(wave->seconds())));
    // Both a peak and an RMS level are required, so a single click cannot pass for a played tune.
    QVERIFY2(wave->peak() > 2000, qPrintable(QString::number(wave->peak())));
    QVERIFY2(wave->rms() > 200, qPrintable(QString::number(wave->rms())));
}

void TunePlayerTest::renderWithoutMeansWritesNothing_data()
{
    QTest::addColumn<QStringList>("soundFonts");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("output");

    const QString wav = QStringLiteral("out.wav");
    QTest::newRow("no SoundFont") << QStringList{QStringLiteral("missing.sf2")} << QString() << wav;
    QTest::newRow("not a SoundFont") << QStringList{QStringLiteral("text.sf2")} << QString() << wav;
    QTest::newRow("no library") << QStringList() << QStringLiteral("libnothing-here.so.3") << wav;
    QTest::newRow("output folder missing")
        << QStringList() << QString() << QStringLiteral("no-folder/out.wav");
}

void TunePlayerTest::renderWithoutMeansWritesNothing()
{
    QFETCH(QStringList, soundFonts);
    QFETCH(QString, library);
    QFETCH(QString, output);
    // Written for every row, so the "not a SoundFont" row finds a file that exists but holds only
    // text.
    QFile text(path(QStringLiteral("text.sf2")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a SoundFont at all\n");
    text.close();
    FluidOptions options;
    for (const QString& font : soundFonts)
        options.soundFonts.append(path(font));
    // An empty column leaves the library unset; otherwise the name points into the temporary
    // folder, where nothing by that name is ever written.
    options.library = library.isEmpty() ? QString() : path(library);

    QVERIFY(!renderTune(fileBytesOrEmpty(song), path(output), 1.0, options));
    // A failed render must leave no partial output file behind.
    QVERIFY(!QFile::exists(path(output)));
}

void TunePlayerTest::renderFallsBackToNextSoundFont()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    const QString wav = path(QStringLiteral("fallback.wav"));
    FluidOptions options;
    // The missing font is listed first, so a passing render shows it went on to the default fonts.
    options.soundFonts = QStringList{path(QStringLiteral("missing.sf2"))} + defaultSoundFonts();

    QVERIFY(renderTune(fileBytesOrEmpty(song), wav, 2.0, options));
    const auto wave = readWave(wav);
    QVERIFY(wave && wave->peak() > 2000);
}

void TunePlayerTest::soundFontFromEnvironmentComesFirst()
{
    // The variable is restored before the checks run, so a failing comparison cannot leave it set
    // for later cases.
    const QByteArray before = qgetenv("MORVANE_SOUNDFONT");
    qputenv("MORVANE_SOUNDFONT", "/somewhere/else.sf2");
    const QStringList fonts = defaultSoundFonts();
    qputenv("MORVANE_SOUNDFONT", before);

    QCOMPARE(fonts.first(), QStringLiteral("/somewhere/else.sf2"));
    QVERIFY(fonts.contains(QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2")));
}

void TunePlayerTest::stopEndsPlayingTune()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    const QString wav = path(QStringLiteral("played.wav"));
    {
        FluidTunePlayer player(recordingTo(wav));
        player.play(fileBytesOrEmpty(editorTune));
        QVERIFY(player.isPlaying());
        // Sound is being written: the tune plays.
        QTRY_VERIFY_WITH_TIMEOUT(fileSize(wav) > 44100 * 4 / 2, loadWait);
        QVERIFY(player.isPlaying());

        player.stop();
        QVERIFY(!player.isPlaying());
        QVERIFY2(settles(wav), "the tune goes on after stop()");
        QVERIFY(!player.isPlaying());
    }
    const auto wave = readWave(wav);
    QVERIFY(wave);
    // The table above puts this tune at 240 to 300 s, so a recording under 60 s shows that stop()
    // cut it off.
    QVERIFY2(wave->seconds() < 60, "far shorter than the tune: it was cut off");
    QVERIFY2(wave->peak() > 2000, qPrintable(QString::number(wave->peak())));
}

void TunePlayerTest::stopWhileLoadingMeansNeverStarting()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    const QString wav = path(QStringLiteral("never.wav"));
    Gate loading(loadWait);
    FluidOptions options = recordingTo(wav);
    // The player's loaded callback passes through the gate, which the case opens only after
    // calling stop().
    options.loaded = [&loading] { loading.pass(); };
    FluidTunePlayer player(options);

    player.play(fileBytesOrEmpty(song));
    QVERIFY(loading.arrived()); // the worker has the tune and loads for it
    player.stop();
    QVERIFY(!player.isPlaying());
    loading.open();

    // One second gives a wrongly started tune time to create its file.
    QTest::qWait(1000);
    QVERIFY(!player.isPlaying());
    QVERIFY2(!QFile::exists(wav), "the tune started after all");
}

void TunePlayerTest::newTuneReplacesOld()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    const QString wav = path(QStringLiteral("replaced.wav"));
    FluidTunePlayer player(recordingTo(wav));
    player.play(fileBytesOrEmpty(editorTune));
    // 44100 bytes, a quarter second of 16-bit stereo, shows that the first tune is sounding.
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(wav) > 44100, loadWait);

    // The short tune takes over and ends on its own; had the long one gone on beside it, the
    // file would keep growing.
    player.play(tinyTune(300));
    QVERIFY(player.isPlaying());
    // The replacement lasts about 300 ms, so isPlaying must turn false without a stop().
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), loadWait);
    QVERIFY2(settles(wav), "a tune still plays");
}

void TunePlayerTest::newTuneWhileLoadingIsTheOneThatPlays()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    const QString wav = path(QStringLiteral("second.wav"));
    Gate loading(loadWait);
    FluidOptions options = recordingTo(wav);
    options.loaded = [&loading] { loading.pass(); };
    FluidTunePlayer player(options);
    player.play(fileBytesOrEmpty(editorTune));
    QVERIFY(loading.arrived());

    player.play(fileBytesOrEmpty(song));
    loading.open(2); // the first tune is dropped, the second goes through the same gate

    // 88200 bytes is half a second of 16-bit stereo sound.
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(wav) > 44100 * 2, loadWait);
    QVERIFY2(player.isPlaying(), "the dropped tune's end was taken for the new one's");
}

void TunePlayerTest::noNoteRingsIntoTheNextTune()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    const QString wav = path(QStringLiteral("next.wav"));
    FluidTunePlayer player(recordingTo(wav));
    player.play(fileBytesOrEmpty(editorTune));
    QTRY_VERIFY_WITH_TIMEOUT(fileSize(wav) > 44100 * 4 * 2, loadWait); // well into the tune
    player.stop();

    // The next tune is a rest: whatever sounds now was left over from the first one.
    player.play(tinyTune(1000, Sound::Rest));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), loadWait);
    QVERIFY(settles(wav));
    const auto wave = readWave(wav);
    QVERIFY(wave && wave->seconds() > 0.5);
    // A peak of at most 2 out of 32767 means nothing from the first tune sounds during the rest.
    QVERIFY2(wave->peak() <= 2, qPrintable(QString::number(wave->peak())));
}

void TunePlayerTest::stopWhenNothingPlaysDoesNothing()
{
    if (!synthesizerHere())
        QSKIP(noSynthesizer);
    {
        // A player that never played: stop() must leave it idle without error.
        FluidTunePlayer fresh;
        fresh.stop();
        QVERIFY(!fresh.isPlaying());
    }
    const QString wav = path(QStringLiteral("ended.wav"));
    FluidTunePlayer player(recordingTo(wav));
    player.play(tinyTune(200));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), loadWait);
    QVERIFY(settles(wav));
    // The settled bytes are kept so that the later stop() can be shown to write nothing more.
    const QByteArray recorded = fileBytesOrEmpty(wav);
    QVERIFY(!recorded.isEmpty());

    player.stop();
    QVERIFY(!player.isPlaying());
    QTest::qWait(500);
    QCOMPARE(fileBytesOrEmpty(wav), recorded);
}

void TunePlayerTest::unplayableTuneIsSilent_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<QStringList>("soundFonts");
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("drivers");

    const QByteArray tune = fileBytesOrEmpty(song);
    const QStringList file{QStringLiteral("file")};
    QTest::newRow("no SoundFont") << tune << QStringList{QStringLiteral("/nowhere/gm.sf2")}
                                  << QString() << file;
    QTest::newRow("no library") << tune << QStringList()
                                << QStringLiteral("/nowhere/libfluidsynth.so.3") << file;
    QTest::newRow("no audio device")
        << tune << QStringList() << QString() << QStringList{QStringLiteral("no-such-device")};
    QTest::newRow("not MIDI") << QByteArray("RIFF....WAVEfmt ") << QStringList() << QString()
                              << file;
    // The first 14 bytes are only the header chunk, 8 bytes of id and length plus 6 of data, so no
    // track follows.
    QTest::newRow("header only") << tune.left(14) << QStringList() << QString() << file;
}

void TunePlayerTest::unplayableTuneIsSilent()
{
    QFETCH(QByteArray, midi);
    QFETCH(QStringList, soundFonts);
    QFETCH(QString, library);
    QFETCH(QStringList, drivers);
    const QString wav = path(QStringLiteral("silence.wav"));
    // Removed first because every row records to the same name in the shared folder.
    QFile::remove(wav);
    FluidOptions options = recordingTo(wav);
    options.soundFonts = soundFonts;
    options.library = library;
    options.audioDrivers = drivers;

    FluidTunePlayer player(options);
    for (int attempt = 0; attempt < 2; ++attempt) { // and again, now that loading is behind
        player.play(midi);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), loadWait);
    }
    player.stop();
    QVERIFY(settles(wav));
    // A player that gives up early may write no file at all, which counts as silence too.
    if (QFile::exists(wav)) {
        const auto wave = readWave(wav);
        QVERIFY2(!wave || wave->peak() <= 2, qPrintable(QString::number(wave->peak())));
    }
}

void TunePlayerTest::noSoundCardMeansSilence()
{
    if (soundDeviceHere())
        QSKIP("this machine can play sound; the case is about one that cannot");
    // With default options and no sound device, the tune must still end by itself within loadWait
    // instead of hanging.
    FluidTunePlayer player;
    player.play(fileBytesOrEmpty(song));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), loadWait);
    player.stop();
    QVERIFY(!player.isPlaying());
}

QTEST_GUILESS_MAIN(TunePlayerTest)
#include "tst_tuneplayer.moc"
