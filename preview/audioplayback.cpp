/*
 * Plays the clip's sound. AudioPlayback tells the engine where to start making samples, then hands
 * a SampleSource, which reads them through Engine::readSound, to a SoundOutput. makeSoundOutput
 * picks a DeviceOutput over QAudioSink, or a MemoryOutput that writes to a file at real-time pace,
 * pulled by a 10 ms timer. The frames an output has consumed become the sound's clock, and stop
 * adds them to the starting sample, so the next start resumes there. When the output fails, it is
 * dropped and lost is emitted.
 */
#include "preview/audioplayback.h"

#include "preview/engine.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

namespace morvane::preview {

SampleSource::SampleSource(Engine& engine, SampleLayout layout)
    : m_engine(engine), m_layout(std::move(layout))
{
    // Unbuffered: a read-ahead kept by QIODevice would replay stale samples after a new start.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SampleSource::bytesAvailable() const
{
    // Never ends: past the clip's sound comes silence. A device asks for what it has room for.
    return 4096 * m_layout.format.bytesPerFrame() + QIODevice::bytesAvailable();
}

qint64 SampleSource::readData(char* data, qint64 maxSize)
{
    const int frameBytes = m_layout.format.bytesPerFrame();
    // Whole frames only: with 4-byte frames, a maxSize of 10 asks for 2 frames.
    return m_engine.readSound(data, maxSize / frameBytes) * frameBytes;
}

MemoryOutput::MemoryOutput(const QString& path, const QAudioFormat& format)
    : m_file(path), m_format(format)
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &MemoryOutput::pull);
}

bool MemoryOutput::start(QIODevice* source)
{
    // The file is truncated on the first start only and stays open afterwards, so later starts
    // append to it.
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_source = source;
    m_processed = 0;
    m_elapsed.start();
    m_timer.start();
    return true;
}

qint64 MemoryOutput::stop()
{
    pull(); // up to this moment, as a device would have played it
    m_timer.stop();
    m_file.flush();
    m_source = nullptr;
    return m_processed;
}

void MemoryOutput::pull()
{
    if (!m_source)
        return;
    // Frames a device would have played by now: after 10 ms at 48000 Hz, 10000 * 48000 / 1000000 =
    // 480.
    const qint64 due = m_elapsed.nsecsElapsed() / 1000 * m_format.sampleRate() / 1000000;
    const int frameBytes = m_format.bytesPerFrame();
    while (m_processed < due) {
        const QByteArray bytes = m_source->read((due - m_processed) * frameBytes);
        // Less than one frame means the engine has not made more yet; the next tick tries again,
        // so the file falls behind instead of padding.
        if (bytes.size() < frameBytes)
            break;
        m_file.write(bytes);
        m_processed += bytes.size() / frameBytes;
    }
}

DeviceOutput::DeviceOutput(std::unique_ptr<QAudioSink> sink) : m_sink(std::move(sink))
{
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Only a stop with an error while running counts as a failure, so failed is emitted once.
        if (m_running && state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
            m_running = false;
            emit failed();
        }
    });
}

DeviceOutput::~DeviceOutput() = default;

bool DeviceOutput::start(QIODevice* source)
{
    m_sink->start(source);
    m_running = m_sink->error() == QAudio::NoError && m_sink->state() != QAudio::StoppedState;
    return m_running;
}

qint64 DeviceOutput::stop()
{
    // What was handed to the device but not played yet is dropped, and played again next time.
    const qint64 processed = processedSamples();
    // Cleared before the sink stops, so the stateChanged it may cause is not taken for a failure.
    m_running = false;
    m_sink->stop();
    return processed;
}

qint64 DeviceOutput::processedSamples() const
{
    // One second processed at 44100 Hz gives 1000000 * 44100 / 1000000 = 44100 frames.
    return m_sink->processedUSecs() * m_sink->format().sampleRate() / 1000000;
}

std::unique_ptr<SoundOutput> makeSoundOutput(const QAudioFormat& format)
{
    const QString chosen = qEnvironmentVariable("MORVANE_PREVIEW_AUDIO");
    if (chosen.startsWith(QLatin1String("memory:")))
        return std::make_unique<MemoryOutput>(chosen.mid(7), format);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format))
        return nullptr;
    return std::make_unique<DeviceOutput>(std::make_unique<QAudioSink>(device, format));
}

AudioPlayback::AudioPlayback(Engine& engine, const AVS_VideoInfo& info)
    : m_engine(engine), m_info(info), m_layout(sampleLayout(info))
{
    if (!m_layout.isValid())
        return;
    m_output = makeSoundOutput(m_layout.format);
    if (!m_output)
        return;
    m_source = std::make_unique<SampleSource>(engine, m_layout);
    connect(m_output.get(), &SoundOutput::failed, this, [this] {
        drop();
        emit lost();
    });
}

AudioPlayback::~AudioPlayback()
{
    stop();
}

void AudioPlayback::seekToFrame(int frame)
{
    const AVS_VideoInfo& info = m_info;
    // Frame 30 at 30000/1001 fps and 48000 Hz gives 30 * 48000 * 1001 / 30000 = 48048. The max
    // guards against a zero numerator.
    m_startSample = static_cast<qint64>(frame) * info.audio_samples_per_second *
                    info.fps_denominator / std::max(info.fps_numerator, 1u);
}

void AudioPlayback::start()
{
    if (!m_output || m_running)
        return;
    // The engine starts making sound from here before the output pulls its first bytes.
    m_engine.startSound(m_layout, m_startSample);
    m_running = m_output->start(m_source.get());
    if (!m_running)
        drop(); // a device that refuses: silently, as if there were none
}

void AudioPlayback::stop()
{
    if (!m_running)
        return;
    const qint64 processed = m_output->stop();
    m_engine.stopSound();
    m_running = false;
    // The start moves past what was consumed, and the total grows by the same amount.
    m_startSample += processed;
    m_delivered += processed;
}

qint64 AudioPlayback::heardSample() const
{
    return m_startSample + (m_running ? m_output->processedSamples() : 0);
}

qint64 AudioPlayback::clockMicros() const
{
    // 48000 frames heard at 48000 Hz give 1000000 µs.
    return heardSample() * 1000000 / std::max(m_layout.format.sampleRate(), 1);
}

qint64 AudioPlayback::frameMicros(int frame) const
{
    const AVS_VideoInfo& info = m_info;
    // Frame 30 at 30000/1001 fps starts at 30 * 1001 * 1000000 / 30000 = 1001000 µs.
    return static_cast<qint64>(frame) * info.fps_denominator * 1000000 /
           std::max(info.fps_numerator, 1u);
}

qint64 AudioPlayback::samplesDelivered() const
{
    return m_delivered + (m_running ? m_output->processedSamples() : 0);
}

void AudioPlayback::drop()
{
    // From here on hasSound is false and start does nothing.
    m_running = false;
    // Deleted later: this may run inside the output's own signal.
    if (m_output)
        m_output.release()->deleteLater();
}

} // namespace morvane::preview
