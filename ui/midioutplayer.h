#pragma once

#include "ui/midifile.h"
#include "ui/tuneplayer.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace morvane {

// Where a MidiOutTunePlayer sends a tune's messages: a synthesizer of the platform, or a test's
// recorder. Only the player's worker thread calls it.
class MidiOutput
{
public:
    virtual ~MidiOutput() = default;
    // False when there is nothing to play on: the tune is then silently not played.
    virtual bool open() = 0;
    // A channel message, packed as readMidiFile() gives it.
    virtual void send(std::uint32_t message) = 0;
    // Silences every note still sounding and lets the output go. Called once after each open()
    // that succeeded, and only then.
    virtual void close() = 0;
};

#ifdef Q_OS_WIN
// The MIDI mapper, through which every Windows plays MIDI on its built-in GS synthesizer.
std::unique_ptr<MidiOutput> windowsMidiOutput();
#endif

// Plays a Standard MIDI file by sending its messages to a MIDI output at their time, on a worker
// thread started by the first play(), which opens the output for each tune and closes it when
// the tune ends or is stopped: nothing is opened at start-up.
//
// isPlaying() is true from play() until the tune ends or is stopped, and turns false as soon as
// the tune turns out not to be playable: a file that does not read, or an output that does not
// open. Once stop(), or play() of another tune, has returned, no message of the old tune goes out.
class MidiOutTunePlayer : public TunePlayer
{
public:
    explicit MidiOutTunePlayer(std::unique_ptr<MidiOutput> output);
    ~MidiOutTunePlayer() override;
    MidiOutTunePlayer(const MidiOutTunePlayer&) = delete;
    MidiOutTunePlayer& operator=(const MidiOutTunePlayer&) = delete;

    void play(const QByteArray& midi) override;
    void stop() override;
    bool isPlaying() const override;

private:
    using Clock = std::chrono::steady_clock;

    struct Tune
    {
        std::vector<MidiEvent> events;
        std::size_t next = 0; // the first event not sent yet
        Clock::time_point start;
        std::uint64_t generation = 0;
    };

    void request(const QByteArray& midi);
    void run();
    void start(const QByteArray& midi, std::uint64_t generation);
    bool isCurrent(std::uint64_t generation) const;
    void finished(std::uint64_t generation);
    Clock::time_point nextDue() const;
    void sendDue();
    void endTune();

    const std::unique_ptr<MidiOutput> m_output;

    // Shared between the caller and the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<QByteArray> m_request; // a tune to start, or an empty one to stop
    std::uint64_t m_generation = 0;      // counts play() and stop() calls
    bool m_playing = false;
    bool m_quit = false;
    std::thread m_worker;

    // The worker's own.
    std::optional<Tune> m_tune;
};

} // namespace morvane
