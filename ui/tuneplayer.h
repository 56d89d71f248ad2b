#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace morvane {

struct FluidSynthesizer; // defined in tuneplayer.cpp
struct FluidPlayback;

// Plays a Standard MIDI file in the background. The windows use this interface, tests a double.
class TunePlayer
{
public:
    virtual ~TunePlayer() = default;
    // Plays the tune once, in the background; a new tune stops the old one.
    virtual void play(const QByteArray& midi) = 0;
    // Stops whatever plays; nothing when none.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

// Where a General MIDI SoundFont is looked for, first found first: $MORVANE_SOUNDFONT, then
// those Debian's packages install.
QStringList defaultSoundFonts();

struct FluidOptions
{
    QStringList soundFonts;   // tried in order; empty: defaultSoundFonts()
    QString library;          // empty: the system's FluidSynth 2
    QStringList audioDrivers; // tried in order; empty: the usual ones of the platform
    QString outputFile;       // where the "file" audio driver writes, if that driver is chosen
    // The player calls this on its worker once the synthesizer is ready, just before it decides
    // whether the tune still starts: tests hold the worker there to act while it loads.
    std::function<void()> loaded;
};

// Renders the first `seconds` of a tune to a 16-bit stereo WAV file at 44.1 kHz, as fast as
// the machine allows, through the same synthesizer set-up as the player. False when FluidSynth,
// a SoundFont or the file cannot be had.
bool renderTune(const QByteArray& midi, const QString& wavPath, double seconds,
                const FluidOptions& options = {});

// Plays through FluidSynth, loaded on the first play() on a worker thread together with the
// SoundFont, so neither start-up nor the windows ever wait for it. Without the library, a
// SoundFont or an audio device the tune is silently not played.
//
// isPlaying() is true from play() until the tune ends or is stopped, and also turns false as
// soon as the tune turns out not to be audible (nothing to play it with): a machine without a
// sound card never reports a tune as playing for longer than it takes to find that out.
class FluidTunePlayer : public TunePlayer
{
public:
    explicit FluidTunePlayer(FluidOptions options = {});
    ~FluidTunePlayer() override;
    FluidTunePlayer(const FluidTunePlayer&) = delete;
    FluidTunePlayer& operator=(const FluidTunePlayer&) = delete;

    void play(const QByteArray& midi) override;
    void stop() override;
    bool isPlaying() const override;

private:
    void request(const QByteArray& midi);
    void run();
    void start(const QByteArray& midi, std::uint64_t generation);
    bool isCurrent(std::uint64_t generation) const;
    void finished(std::uint64_t generation);
    bool playbackEnded() const;
    void endPlayback();

    const FluidOptions m_options;

    // Shared between the caller and the worker.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<QByteArray> m_request; // a tune to start, or an empty one to stop
    std::uint64_t m_generation = 0;      // counts play() and stop() calls
    bool m_playing = false;
    bool m_quit = false;
    std::thread m_worker;

    // The worker's own.
    std::unique_ptr<FluidSynthesizer> m_synth;
    std::unique_ptr<FluidPlayback> m_playback;
};

} // namespace morvane
