#pragma once

#include "tunes/backgroundtuneplayer.h"
#include "tunes/midifile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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
class MidiOutTunePlayer : public BackgroundTunePlayer
{
public:
    explicit MidiOutTunePlayer(std::unique_ptr<MidiOutput> output);
    ~MidiOutTunePlayer() override;
    MidiOutTunePlayer(const MidiOutTunePlayer&) = delete;
    MidiOutTunePlayer& operator=(const MidiOutTunePlayer&) = delete;

private:
    struct Tune
    {
        std::vector<MidiEvent> events;
        std::size_t next = 0; // the first event not sent yet
        Clock::time_point start;
        std::uint64_t generation = 0;
    };

    void startTune(const QByteArray& midi, std::uint64_t generation) override;
    void endTune() override;
    bool hasTune() const override { return m_tune.has_value(); }
    Clock::time_point nextLook() const override;
    void look(std::unique_lock<std::mutex>& lock) override;
    void sendDue();

    const std::unique_ptr<MidiOutput> m_output;
    std::optional<Tune> m_tune; // the worker's own
};

} // namespace morvane
