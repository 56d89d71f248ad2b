#include "tunes/fluidtuneplayer.h"

#include "tunes/fluidsynth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

namespace morvane {

// The library, its settings, a synthesizer and a loaded SoundFont: the part that takes time.
struct FluidSynthesizer
{
    explicit FluidSynthesizer(std::shared_ptr<const fluid::Api> library) : api(std::move(library))
    {
    }
    ~FluidSynthesizer()
    {
        if (synth) {
            api->deleteSynth(synth);
        }
        if (settings) {
            api->deleteSettings(settings);
        }
    }
    FluidSynthesizer(const FluidSynthesizer&) = delete;
    FluidSynthesizer& operator=(const FluidSynthesizer&) = delete;

    bool set(const char* name, const QByteArray& value) const
    {
        return api->setStr(settings, name, value.constData()) == fluid::ok;
    }

    std::shared_ptr<const fluid::Api> api;
    fluid::Settings* settings = nullptr;
    fluid::Synth* synth = nullptr;
};

// One tune on its way to the speakers.
struct FluidPlayback
{
    fluid::Player* player = nullptr;
    fluid::AudioDriver* driver = nullptr;
    std::uint64_t generation = 0;
};

namespace {

constexpr int sampleRate = 44100;
constexpr int renderPeriod = 512;
constexpr int reverbTail = 3; // seconds, ample for the library's reverb to die away
constexpr auto pollInterval = std::chrono::milliseconds(100);

QByteArray fileNameArgument(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8(); // FluidSynth 2 takes UTF-8 file names there
#else
    return QFile::encodeName(path);
#endif
}

QStringList platformAudioDrivers()
{
#if defined(Q_OS_WIN)
    return {QStringLiteral("wasapi"), QStringLiteral("dsound"), QStringLiteral("waveout")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("coreaudio")};
#else
    // Not the library's own first choice, which may be JACK: that would start a sound server.
    return {QStringLiteral("pulseaudio"), QStringLiteral("pipewire"), QStringLiteral("alsa")};
#endif
}

bool loadSoundFont(const FluidSynthesizer& host, const FluidOptions& options)
{
    const QStringList fonts =
        options.soundFonts.isEmpty() ? defaultSoundFonts() : options.soundFonts;
    for (const QString& font : fonts) {
        if (QFileInfo(font).isFile() &&
            host.api->loadSoundFont(host.synth, fileNameArgument(font).constData(), 1) !=
                fluid::failed) {
            return true;
        }
    }
    return false;
}

using Configure = std::function<void(const FluidSynthesizer&)>;

std::unique_ptr<FluidSynthesizer> makeSynthesizer(const FluidOptions& options,
                                                  const Configure& configure)
{
    auto api = fluid::load(options.library);
    if (!api) {
        return nullptr;
    }
    auto host = std::make_unique<FluidSynthesizer>(std::move(api));
    host->settings = host->api->newSettings();
    if (!host->settings) {
        return nullptr;
    }
    // Pinning a few MB of samples in memory buys a background tune nothing.
    host->api->setInt(host->settings, "synth.lock-memory", 0);
    host->api->setNum(host->settings, "synth.sample-rate", sampleRate);
    // At the library's default of 0.2 a General MIDI font plays some 20 dB below full scale.
    host->api->setNum(host->settings, "synth.gain", 0.7);
    configure(*host);
    host->synth = host->api->newSynth(host->settings);
    if (!host->synth || !loadSoundFont(*host, options)) {
        return nullptr;
    }
    return host;
}

fluid::AudioDriver* openAudio(const FluidSynthesizer& host, const FluidOptions& options)
{
    const QStringList drivers =
        options.audioDrivers.isEmpty() ? platformAudioDrivers() : options.audioDrivers;
    for (const QString& name : drivers) {
        if (!host.set("audio.driver", name.toUtf8())) {
            continue;
        }
        if (fluid::AudioDriver* driver = host.api->newAudioDriver(host.settings, host.synth)) {
            return driver;
        }
    }
    return nullptr;
}

// The audio driver comes first and the tune starts last, so no note is played into nothing.
std::unique_ptr<FluidPlayback> launch(const FluidSynthesizer& host, const FluidOptions& options,
                                      const QByteArray& midi, std::uint64_t generation)
{
    const fluid::Api& api = *host.api;
    fluid::Player* player = api.newPlayer(host.synth);
    if (!player) {
        return nullptr;
    }
    fluid::AudioDriver* driver = nullptr;
    if (api.addMidi(player, midi.constData(), static_cast<std::size_t>(midi.size())) == fluid::ok) {
        driver = openAudio(host, options);
    }
    if (driver && api.playerPlay(player) == fluid::ok) {
        return std::make_unique<FluidPlayback>(FluidPlayback{player, driver, generation});
    }
    if (driver) {
        api.deleteAudioDriver(driver);
    }
    api.deletePlayer(player);
    return nullptr;
}

// Leaves the synthesizer as quiet as new for the next tune. A reset ends every voice but not
// the reverb, whose tail the next audio driver would play first: it is rendered away here, in
// a few milliseconds.
void silence(const FluidSynthesizer& host)
{
    host.api->systemReset(host.synth);
    constexpr int frames = 4096;
    std::vector<float> scratch(frames);
    for (int done = 0; done < reverbTail * sampleRate; done += frames) {
        host.api->writeFloat(host.synth, frames, scratch.data(), 0, 1, scratch.data(), 0, 1);
    }
}

bool renderBlocks(const fluid::Api& api, fluid::Synth* synth, fluid::Player* player, double seconds)
{
    fluid::FileRenderer* renderer = api.newFileRenderer(synth);
    if (!renderer) {
        return false;
    }
    bool written = false;
    const long blocks = std::lround(seconds * sampleRate / renderPeriod);
    for (long block = 0; block < blocks && api.playerStatus(player) == fluid::playerPlaying;
         ++block) {
        if (api.renderBlock(renderer) != fluid::ok) {
            break;
        }
        written = true;
    }
    api.playerStop(player);
    api.playerJoin(player);
    api.deleteFileRenderer(renderer); // closes the file
    return written;
}

} // namespace

QStringList defaultSoundFonts()
{
    QStringList fonts;
    const QString chosen = qEnvironmentVariable("MORVANE_SOUNDFONT");
    if (!chosen.isEmpty()) {
        fonts.append(chosen);
    }
    const QDir folder(QStringLiteral("/usr/share/sounds/sf2"));
    for (const char* name : {"default-GM.sf2", "FluidR3_GM.sf2", "TimGM6mb.sf2"}) {
        fonts.append(folder.filePath(QLatin1String(name)));
    }
    return fonts;
}

bool renderTune(const QByteArray& midi, const QString& wavPath, double seconds,
                const FluidOptions& options)
{
    if (midi.isEmpty() || !(seconds > 0)) {
        return false;
    }
    const auto host = makeSynthesizer(options, [&](const FluidSynthesizer& h) {
        h.set("audio.file.name", fileNameArgument(wavPath));
        h.set("audio.file.type", "wav");
        // Time by the samples made, not the clock, so rendering runs as fast as it can.
        h.set("player.timing-source", "sample");
        h.api->setInt(h.settings, "audio.period-size", renderPeriod);
    });
    if (!host) {
        return false;
    }
    const fluid::Api& api = *host->api;
    fluid::Player* player = api.newPlayer(host->synth);
    if (!player) {
        return false;
    }
    const bool written =
        api.addMidi(player, midi.constData(), static_cast<std::size_t>(midi.size())) == fluid::ok &&
        api.playerPlay(player) == fluid::ok && renderBlocks(api, host->synth, player, seconds);
    api.deletePlayer(player);
    return written;
}

FluidTunePlayer::FluidTunePlayer(FluidOptions options) : m_options(std::move(options)) {}

FluidTunePlayer::~FluidTunePlayer()
{
    quit();
}

FluidTunePlayer::Clock::time_point FluidTunePlayer::nextLook() const
{
    return Clock::now() + pollInterval;
}

// The library tells no one when a tune ends: the worker asks now and then.
void FluidTunePlayer::look(std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    if (playbackEnded()) {
        const std::uint64_t generation = m_playback->generation;
        endTune();
        finished(generation);
    }
    lock.lock();
}

void FluidTunePlayer::startTune(const QByteArray& midi, std::uint64_t generation)
{
    if (!m_synth) {
        m_synth = makeSynthesizer(m_options, [this](const FluidSynthesizer& h) {
            if (!m_options.outputFile.isEmpty()) {
                h.set("audio.file.name", fileNameArgument(m_options.outputFile));
            }
        });
    }
    if (m_synth && m_options.loaded) {
        m_options.loaded();
    }
    // A stop() or another tune that came while the SoundFont loaded wins over this one.
    if (m_synth && isCurrent(generation)) {
        m_playback = launch(*m_synth, m_options, midi, generation);
    }
    if (!m_playback) {
        finished(generation);
    }
}

bool FluidTunePlayer::playbackEnded() const
{
    return m_playback && m_synth->api->playerStatus(m_playback->player) != fluid::playerPlaying;
}

// The driver goes before the player, as the library asks: a player must not be deleted while
// something renders the synthesizer it feeds.
void FluidTunePlayer::endTune()
{
    if (!m_playback) {
        return;
    }
    const fluid::Api& api = *m_synth->api;
    api.playerStop(m_playback->player);
    api.deleteAudioDriver(m_playback->driver);
    api.playerJoin(m_playback->player);
    api.deletePlayer(m_playback->player);
    m_playback.reset();
    silence(*m_synth);
}

} // namespace morvane
