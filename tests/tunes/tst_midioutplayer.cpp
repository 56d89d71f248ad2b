/*
 * Checks the MIDI-out tune player against a fake output that logs every open, send and close, with
 * a time stamp, into a Log shared with the test. Each test tune is built so that every message
 * names its channel and index, and the log alone then shows which tune sent what, in what order
 * and how late. The cases cover timing, stopping, replacing a tune, requests that come while the
 * worker is still inside open(), tunes that cannot be played and destroying the player mid-tune,
 * and they check which player the platform gives.
 */
#include "tests/support/filebytes.h"
#include "tests/support/gate.h"
#include "tests/tunes/smfbytes.h"
#include "tunes/fluidtuneplayer.h"
#include "tunes/midioutplayer.h"
#include "tunes/platformtuneplayer.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace morvane;
using morvane::test::fileBytesOrEmpty;
using morvane::test::Gate;
using Clock = std::chrono::steady_clock;

namespace {

// What an output was asked to do, in order, and when.
struct Call
{
    // FailedOpen is logged instead of Open when the Log says the output refuses to open.
    enum Kind { Open, FailedOpen, Send, Close };
    Kind kind = Open;
    quint32 message = 0;
    Clock::time_point at;
};

// Written by the player's worker and read by the test thread, so every access to the calls goes
// through the mutex.
struct Log
{
    std::vector<Call> calls() const
    {
        std::lock_guard lock(mutex);
        return m_calls;
    }
    // The time stamp is taken here, under the lock, so that calls keep the order in which the
    // output saw them.
    void add(Call::Kind kind, quint32 message = 0)
    {
        std::lock_guard lock(mutex);
        m_calls.push_back({kind, message, Clock::now()});
    }
    // Counts over a copy taken under the lock, so it never holds the mutex while counting.
    int count(Call::Kind kind) const
    {
        const auto all = calls();
        return static_cast<int>(std::count_if(all.begin(), all.end(),
                                              [kind](const Call& c) { return c.kind == kind; }));
    }

    mutable std::mutex mutex;
    std::vector<Call> m_calls;
    // What open() answers; a case sets it before the player is made.
    bool opens = true;
    std::function<void()> opening; // runs on the worker inside open(), before it answers
};

// Holds the Log by shared pointer, so the log outlives a player that the test destroys.
class RecordingOutput : public MidiOutput
{
public:
    explicit RecordingOutput(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    bool open() override
    {
        if (m_log->opening)
            m_log->opening();
        m_log->add(m_log->opens ? Call::Open : Call::FailedOpen);
        return m_log->opens;
    }
    void send(std::uint32_t message) override { m_log->add(Call::Send, message); }
    void close() override { m_log->add(Call::Close); }

private:
    std::shared_ptr<Log> m_log;
};

// A tune of `count` note-ons on one channel, `spacing` ms apart, each on a key of its own (from
// 40 up), so that every message says which one it is. A tick lasts 1 ms: 96 ticks a quarter
// note of 96000 us.
QByteArray tickTune(int count, int spacing, int channel)
{
    // The tempo event at tick 0 sets the quarter length stated above, so a delta of `spacing`
    // ticks lasts `spacing` ms.
    QByteArray track = QByteArray::fromHex("00 ff 51 03 01 77 00");
    for (int i = 0; i < count; ++i) {
        // A delta is written as one byte, which is a valid delta only below 128; spacing is 20.
        track += static_cast<char>(i == 0 ? 0 : spacing);
        track += static_cast<char>(0x90 | channel);
        // Key 40 + i stays a data byte while i is at most 87; longTune's 80 messages use keys 40
        // to 119.
        track += static_cast<char>(40 + i);
        track += '\x40';
    }
    track += QByteArray::fromHex("00 ff 2f 00");
    // Turned back into hex text, because smf::file takes each track that way.
    return smf::file(0, {track.toHex()});
}

quint32 noteOn(int channel, int index)
{
    // Status in the low byte, key in the next, velocity in the third: channel 3, index 2 gives
    // 0x93 | 0x2A00 | 0x400000 = 0x402A93.
    return static_cast<quint32>(0x90 | channel | (40 + index) << 8 | 0x40 << 16);
}

// The messages sent, from the first call on.
std::vector<quint32> sent(const std::vector<Call>& calls, std::size_t from = 0)
{
    std::vector<quint32> messages;
    for (std::size_t i = from; i < calls.size(); ++i) {
        if (calls[i].kind == Call::Send)
            messages.push_back(calls[i].message);
    }
    return messages;
}

int onChannel(const std::vector<quint32>& messages, int channel)
{
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [channel](quint32 m) {
        // The channel is the low four bits of the status byte.
        return static_cast<int>(m & 0x0f) == channel;
    }));
}

std::vector<quint32> notesOn(int channel, int first, int count)
{
    std::vector<quint32> messages;
    for (int i = first; i < first + count; ++i)
        messages.push_back(noteOn(channel, i));
    return messages;
}

// Opens and closes only, so their order is checked apart from the messages between them.
QList<Call::Kind> kinds(const std::vector<Call>& calls)
{
    QList<Call::Kind> list;
    for (const Call& call : calls) {
        if (call.kind != Call::Send)
            list.append(call.kind);
    }
    return list;
}

constexpr int spacing = 20;     // ms between the messages of a test tune
constexpr int longTune = 80;    // messages: 1.6 s, far longer than a case needs it
constexpr int generous = 5000;  // ms: what nothing here may take, even on a busy machine
constexpr auto fewMessages = 3; // sent before a case acts on a playing tune

} // namespace

class MidiOutPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    // A fresh log for each test function and data row, so counts and hooks never carry over.
    void init() { m_log = std::make_shared<Log>(); }

    void messagesGoOutInOrderAndNeverEarly();
    void stopSilencesAtOnce();
    void newTuneReplacesOld();
    void whatComesWhileOpeningWins_data();
    void whatComesWhileOpeningWins();
    void unplayableTuneIsSilent_data();
    void unplayableTuneIsSilent();
    void nothingOpensBeforeATune();
    void destroyingWhilePlayingIsClean();
    void windowsOwnOutput();
    void platformPlayerIsThePlatformsSynthesizer();

private:
    // The output shares m_log, so whatever the worker does is visible to the test.
    std::unique_ptr<MidiOutTunePlayer> makePlayer() const
    {
        return std::make_unique<MidiOutTunePlayer>(std::make_unique<RecordingOutput>(m_log));
    }

    std::shared_ptr<Log> m_log;
};

void MidiOutPlayerTest::messagesGoOutInOrderAndNeverEarly()
{
    constexpr int count = 10;
    const auto player = makePlayer();
    QElapsedTimer clock;
    clock.start();
    player->play(tickTune(count, spacing, 3));
    QVERIFY(player->isPlaying());

    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), generous);
    // Close can be logged just after isPlaying() turns false, so this waits for it.
    QTRY_COMPARE(m_log->count(Call::Close), 1);
    QVERIFY(clock.elapsed() < generous);
    const auto calls = m_log->calls();
    // One tune opens the output once and closes it once.
    QCOMPARE(kinds(calls), (QList<Call::Kind>{Call::Open, Call::Close}));
    QCOMPARE(sent(calls), notesOn(3, 0, count));
    for (int i = 0; i < count; ++i) {
        // Measured from the Open at calls.front(): message 5, for example, may go out no sooner
        // than 100 ms after it.
        const auto after = calls[1 + i].at - calls.front().at;
        QVERIFY2(after >= std::chrono::milliseconds(i * spacing),
                 qPrintable(QStringLiteral("message %1 went out early").arg(i)));
    }
}

void MidiOutPlayerTest::stopSilencesAtOnce()
{
    const auto player = makePlayer();
    player->play(tickTune(longTune, spacing, 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_log->count(Call::Send) >= fewMessages, generous);

    player->stop();
    // Counted as soon as stop() returns: any later Send would be a message played after the stop.
    const int sentBeforeStop = m_log->count(Call::Send);
    QVERIFY(!player->isPlaying());

    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Call::Close), 1, generous);
    // Five spacings, 100 ms, in which at least one more message would have gone out if playing had
    // gone on.
    QTest::qWait(5 * spacing);
    const auto calls = m_log->calls();
    QCOMPARE(m_log->count(Call::Send), sentBeforeStop);
    // The tune was cut short, not left to finish.
    QVERIFY(sentBeforeStop < longTune);
    QCOMPARE(sent(calls), notesOn(0, 0, sentBeforeStop));
    QCOMPARE(calls.back().kind, Call::Close); // the notes still sounding are silenced
    QVERIFY(!player->isPlaying());
}

void MidiOutPlayerTest::newTuneReplacesOld()
{
    constexpr int shortTune = 5;
    const auto player = makePlayer();
    player->play(tickTune(longTune, spacing, 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_log->count(Call::Send) >= fewMessages, generous);

    player->play(tickTune(shortTune, spacing, 1));
    // The new tune's first message goes out at once and may already be logged: the old tune's
    // are told apart by their channel, and none of them may come after play() returned.
    const int sentOfOld = onChannel(sent(m_log->calls()), 0);
    QVERIFY(player->isPlaying());

    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), generous);
    // Two closes: the old tune's output is closed before the new tune opens it again.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Call::Close), 2, generous);
    const auto calls = m_log->calls();
    QCOMPARE(kinds(calls), (QList<Call::Kind>{Call::Open, Call::Close, Call::Open, Call::Close}));
    // The old tune's first sentOfOld notes, then all five notes of the new one.
    std::vector<quint32> expected = notesOn(0, 0, sentOfOld);
    const std::vector<quint32> ofNew = notesOn(1, 0, shortTune);
    expected.insert(expected.end(), ofNew.begin(), ofNew.end());
    QCOMPARE(sent(calls), expected);
}

void MidiOutPlayerTest::whatComesWhileOpeningWins_data()
{
    QTest::addColumn<QByteArray>("then"); // empty: stop()
    QTest::addColumn<int>("sentOnChannel1");

    // stop() during the opening leaves nothing to play; another tune plays all four of its notes.
    QTest::newRow("stop") << QByteArray() << 0;
    QTest::newRow("another tune") << tickTune(4, spacing, 1) << 4;
}

void MidiOutPlayerTest::whatComesWhileOpeningWins()
{
    QFETCH(QByteArray, then);
    QFETCH(int, sentOnChannel1);
    Gate opening(generous);
    // Each open() passes through the gate, so the stop or new tune arrives while the worker is
    // still inside the first open().
    m_log->opening = [&opening] { opening.pass(); };
    const auto player = makePlayer();
    player->play(tickTune(longTune, spacing, 0));
    QVERIFY(opening.arrived()); // the worker opens the output for the first tune

    if (then.isEmpty())
        player->stop();
    else
        player->play(then);
    opening.open(2); // the first tune is dropped; a second one goes through the same gate

    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), generous);
    // Every output that was opened is closed again, however the opening ended.
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(Call::Open), m_log->count(Call::Close), generous);
    // Nothing on channel 0: the first tune never plays a note.
    QCOMPARE(sent(m_log->calls()), notesOn(1, 0, sentOnChannel1));
}

void MidiOutPlayerTest::unplayableTuneIsSilent_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<bool>("outputOpens");
    QTest::addColumn<int>("opensTried");

    const QByteArray song = fileBytesOrEmpty(QStringLiteral(":/tunes/song.mid"));
    // Each of the two plays tries to open once; the three unplayable files never reach the output.
    QTest::newRow("output does not open") << song << false << 2;
    QTest::newRow("not MIDI") << QByteArray("RIFF....WAVEfmt ") << true << 0;
    // 14 bytes are the header chunk alone: 4 for its id, 4 for its length and 6 of body.
    QTest::newRow("header only") << song.left(14) << true << 0;
    QTest::newRow("no channel messages") << smf::file(0, {"00 ff 03 00 00 ff 2f 00"}) << true << 0;
}

void MidiOutPlayerTest::unplayableTuneIsSilent()
{
    QFETCH(QByteArray, midi);
    QFETCH(bool, outputOpens);
    QFETCH(int, opensTried);
    m_log->opens = outputOpens;
    const auto player = makePlayer();

    for (int attempt = 0; attempt < 2; ++attempt) { // and again, with the worker running
        player->play(midi);
        QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), generous);
    }
    player->stop();
    // Gives late output from the worker time to show in the log before the counts.
    QTest::qWait(100);
    QCOMPARE(m_log->count(Call::Send), 0);
    QCOMPARE(m_log->count(Call::Close), m_log->count(Call::Open));
    QCOMPARE(m_log->count(Call::Open) + m_log->count(Call::FailedOpen), opensTried);
}

void MidiOutPlayerTest::nothingOpensBeforeATune()
{
    const auto player = makePlayer();
    player->stop();
    // An empty tune after a stop with nothing playing must not touch the output either.
    player->play({});
    QVERIFY(!player->isPlaying());
    QTest::qWait(100);
    QVERIFY(m_log->calls().empty());
}

void MidiOutPlayerTest::destroyingWhilePlayingIsClean()
{
    auto player = makePlayer();
    player->play(tickTune(longTune, spacing, 0));
    QTRY_VERIFY_WITH_TIMEOUT(m_log->count(Call::Send) >= fewMessages, generous);

    QElapsedTimer clock;
    clock.start();
    // The destructor must not wait out the tune: it has to return within 1000 ms.
    player.reset();
    QVERIFY2(clock.elapsed() < generous / 5, "the worker kept the window waiting");
    const auto calls = m_log->calls();
    // The output is closed before the destructor returns, and nothing is logged after it.
    QCOMPARE(calls.back().kind, Call::Close);
    QCOMPARE(kinds(calls), (QList<Call::Kind>{Call::Open, Call::Close}));
    QTest::qWait(5 * spacing);
    QCOMPARE(m_log->calls().size(), calls.size());
}

// On a real Windows the tune plays through the built-in synthesizer; under wine there is no MIDI
// device, and it is silently not played. Either way it ends without harm.
void MidiOutPlayerTest::windowsOwnOutput()
{
#ifdef Q_OS_WIN
    // Opening once tells whether there is a device; it is closed again so the player can open it.
    const auto probe = windowsMidiOutput();
    const bool device = probe->open();
    if (device)
        probe->close();
    MidiOutTunePlayer player(windowsMidiOutput());
    // With a device, a short tune of 60 ms plays; without one, the real song is given to check
    // that it ends without sound.
    player.play(device ? tickTune(4, spacing, 0)
                       : fileBytesOrEmpty(QStringLiteral(":/tunes/song.mid")));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), generous);
    if (!device)
        qInfo("no MIDI output here: the tune was silently not played");
#else
    QSKIP("Windows' own MIDI output is there on Windows only");
#endif
}

void MidiOutPlayerTest::platformPlayerIsThePlatformsSynthesizer()
{
    // Checked by type only: Windows gets the MIDI-out player, other systems the FluidSynth player,
    // and neither plays until asked.
    const std::shared_ptr<TunePlayer> tunes = platformTunePlayer();
    QVERIFY(tunes);
#ifdef Q_OS_WIN
    QVERIFY(dynamic_cast<MidiOutTunePlayer*>(tunes.get()));
#else
    QVERIFY(dynamic_cast<FluidTunePlayer*>(tunes.get()));
#endif
    QVERIFY(!tunes->isPlaying());
}

QTEST_GUILESS_MAIN(MidiOutPlayerTest)
#include "tst_midioutplayer.moc"
