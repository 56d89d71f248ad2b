#include "preview/audioplayback.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

namespace morvane::preview {

namespace {

// Sample frames fetched from AviSynth at a time: about 85 ms at 48 kHz, a few device periods.
constexpr qint64 blockFrames = 4096;

int sourceBytes(int sampleType)
{
    switch (sampleType) {
    case avsSampleInt8:
        return 1;
    case avsSampleInt16:
        return 2;
    case avsSampleInt24:
        return 3;
    case avsSampleInt32:
    case avsSampleFloat:
        return 4;
    default:
        return 0;
    }
}

} // namespace

SampleLayout sampleLayout(const AVS_VideoInfo& info)
{
    SampleLayout layout;
    const int bytes = sourceBytes(info.sample_type);
    // Beyond these the header is nonsense rather than a clip we could play.
    if (bytes == 0 || info.audio_samples_per_second <= 0 ||
        info.audio_samples_per_second > 768000 || info.nchannels <= 0 || info.nchannels > 32 ||
        info.num_audio_samples <= 0)
        return layout;
    layout.sourceType = info.sample_type;
    layout.sourceBytes = bytes;
    layout.format.setSampleRate(info.audio_samples_per_second);
    layout.format.setChannelCount(info.nchannels);
    const bool toInt16 = info.sample_type == avsSampleInt8 || info.sample_type == avsSampleInt16;
    layout.format.setSampleFormat(toInt16 ? QAudioFormat::Int16 : QAudioFormat::Float);
    return layout;
}

void convertSamples(const SampleLayout& layout, const char* source, qint64 frames, char* out)
{
    const qint64 count = frames * layout.format.channelCount();
    const auto* in = reinterpret_cast<const unsigned char*>(source);
    switch (layout.sourceType) {
    case avsSampleInt8: {
        auto* samples = reinterpret_cast<int16_t*>(out);
        for (qint64 i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>((in[i] - 128) * 256);
        return;
    }
    case avsSampleInt24: {
        auto* samples = reinterpret_cast<float*>(out);
        for (qint64 i = 0; i < count; ++i, in += 3) {
            // Into the top of a 32-bit word, so that the sign comes along.
            const auto word = static_cast<int32_t>(static_cast<uint32_t>(in[0]) << 8 |
                                                   static_cast<uint32_t>(in[1]) << 16 |
                                                   static_cast<uint32_t>(in[2]) << 24);
            samples[i] = static_cast<float>(word) / 2147483648.0f;
        }
        return;
    }
    case avsSampleInt32: {
        auto* samples = reinterpret_cast<float*>(out);
        for (qint64 i = 0; i < count; ++i) {
            int32_t word = 0;
            std::memcpy(&word, source + i * 4, 4);
            samples[i] = static_cast<float>(word) / 2147483648.0f;
        }
        return;
    }
    default:
        std::memcpy(out, source, static_cast<size_t>(count * layout.sourceBytes));
    }
}

SampleSource::SampleSource(const AvsScript& script, SampleLayout layout)
    : m_script(script), m_layout(std::move(layout))
{
    // Unbuffered: a read-ahead kept by QIODevice would replay stale samples after a new start.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SampleSource::bytesAvailable() const
{
    // Never ends: past the clip's sound comes silence.
    return blockFrames * m_layout.format.bytesPerFrame() + QIODevice::bytesAvailable();
}

qint64 SampleSource::readData(char* data, qint64 maxSize)
{
    const int frameBytes = m_layout.format.bytesPerFrame();
    const qint64 frames = std::min(maxSize / frameBytes, blockFrames);
    if (frames <= 0)
        return 0;
    const qint64 total = m_script.info().num_audio_samples;
    const qint64 inClip = std::clamp<qint64>(total - m_next, 0, frames);
    std::memset(data, 0, static_cast<size_t>(frames * frameBytes));
    if (inClip > 0) {
        const bool direct =
            m_layout.sourceType == avsSampleInt16 || m_layout.sourceType == avsSampleFloat;
        char* target = data;
        if (!direct) {
            m_scratch.resize(inClip * m_layout.sourceFrameBytes());
            target = m_scratch.data();
        }
        if (!m_script.audio(target, m_next, inClip))
            std::memset(data, 0, static_cast<size_t>(inClip * frameBytes)); // silence, not noise
        else if (!direct)
            convertSamples(m_layout, m_scratch.constData(), inClip, data);
    }
    m_next += frames;
    return frames * frameBytes;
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
    const qint64 due = m_elapsed.nsecsElapsed() / 1000 * m_format.sampleRate() / 1000000;
    const int frameBytes = m_format.bytesPerFrame();
    while (m_processed < due) {
        const QByteArray bytes = m_source->read((due - m_processed) * frameBytes);
        if (bytes.size() < frameBytes)
            break;
        m_file.write(bytes);
        m_processed += bytes.size() / frameBytes;
    }
}

DeviceOutput::DeviceOutput(std::unique_ptr<QAudioSink> sink) : m_sink(std::move(sink))
{
    connect(m_sink.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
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
    m_running = false;
    m_sink->stop();
    return processed;
}

qint64 DeviceOutput::processedSamples() const
{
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

AudioPlayback::AudioPlayback(const AvsScript& script)
    : m_script(script), m_layout(sampleLayout(script.info()))
{
    if (!m_layout.isValid())
        return;
    m_output = makeSoundOutput(m_layout.format);
    if (!m_output)
        return;
    m_source = std::make_unique<SampleSource>(script, m_layout);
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
    const AVS_VideoInfo& info = m_script.info();
    m_startSample = static_cast<qint64>(frame) * info.audio_samples_per_second *
                    info.fps_denominator / std::max(info.fps_numerator, 1u);
}

void AudioPlayback::start()
{
    if (!m_output || m_running)
        return;
    m_source->setNextSample(m_startSample);
    m_running = m_output->start(m_source.get());
    if (!m_running)
        drop(); // a device that refuses: silently, as if there were none
}

void AudioPlayback::stop()
{
    if (!m_running)
        return;
    const qint64 processed = m_output->stop();
    m_running = false;
    m_startSample += processed;
    m_delivered += processed;
}

qint64 AudioPlayback::heardSample() const
{
    return m_startSample + (m_running ? m_output->processedSamples() : 0);
}

qint64 AudioPlayback::clockMicros() const
{
    return heardSample() * 1000000 / std::max(m_layout.format.sampleRate(), 1);
}

qint64 AudioPlayback::frameMicros(int frame) const
{
    const AVS_VideoInfo& info = m_script.info();
    return static_cast<qint64>(frame) * info.fps_denominator * 1000000 /
           std::max(info.fps_numerator, 1u);
}

qint64 AudioPlayback::samplesDelivered() const
{
    return m_delivered + (m_running ? m_output->processedSamples() : 0);
}

void AudioPlayback::drop()
{
    m_running = false;
    // Deleted later: this may run inside the output's own signal.
    if (m_output)
        m_output.release()->deleteLater();
}

} // namespace morvane::preview
