#pragma once

#include "tunes/backgroundtuneplayer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace morvane {

struct FluidSynthesizer; // defined in fluidtuneplayer.cpp
struct FluidPlayback;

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
class FluidTunePlayer : public BackgroundTunePlayer
{
public:
    explicit FluidTunePlayer(FluidOptions options = {});
    ~FluidTunePlayer() override;
    FluidTunePlayer(const FluidTunePlayer&) = delete;
    FluidTunePlayer& operator=(const FluidTunePlayer&) = delete;

private:
    void startTune(const QByteArray& midi, std::uint64_t generation) override;
    void endTune() override;
    bool hasTune() const override { return m_playback != nullptr; }
    Clock::time_point nextLook() const override;
    void look(std::unique_lock<std::mutex>& lock) override;
    bool playbackEnded() const;

    const FluidOptions m_options;
    // The worker's own.
    std::unique_ptr<FluidSynthesizer> m_synth;
    std::unique_ptr<FluidPlayback> m_playback;
};

} // namespace morvane
