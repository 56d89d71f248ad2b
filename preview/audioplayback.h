#pragma once

#include "preview/avsscript.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;

namespace morvane::preview {

// How a clip's samples become what is played: 16-bit and float samples go out as they are,
// 8-bit ones as 16-bit, 24- and 32-bit integers as float. Invalid for clips without sound and
// for sample types we do not know, which then play silently.
struct SampleLayout
{
    int sourceType = 0;  // the clip's avsSample* type
    int sourceBytes = 0; // bytes of one source sample of one channel
    QAudioFormat format; // what goes to the output
    bool isValid() const { return format.isValid(); }
    int sourceFrameBytes() const { return sourceBytes * format.channelCount(); }
};
SampleLayout sampleLayout(const AVS_VideoInfo& info);

// Converts `frames` sample frames of the source type in `source` to the output format in `out`.
void convertSamples(const SampleLayout& layout, const char* source, qint64 frames, char* out);

// The clip's sound as a stream of PCM bytes in the layout's output format, read from AviSynth in
// blocks from a sample position on. Past the clip's sound, and where AviSynth fails, it gives
// silence rather than stopping, so that the sound clock keeps running as long as the pictures.
class SampleSource : public QIODevice
{
public:
    SampleSource(const AvsScript& script, SampleLayout layout);

    void setNextSample(qint64 sample) { m_next = sample; }
    qint64 nextSample() const { return m_next; }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const AvsScript& m_script;
    SampleLayout m_layout;
    qint64 m_next = 0;
    QByteArray m_scratch; // source samples awaiting conversion
};

// Where the PCM goes: a sound device, or a file at real-time pace for tests and benchmarks.
class SoundOutput : public QObject
{
    Q_OBJECT

public:
    // Starts pulling from `source` from its current position; false when the output refuses.
    virtual bool start(QIODevice* source) = 0;
    // Returns the sample frames consumed since the start, the last of them included.
    virtual qint64 stop() = 0;
    // Sample frames consumed since the last start.
    virtual qint64 processedSamples() const = 0;

signals:
    // The output stopped on its own (device gone): the pictures go on by the wall clock.
    void failed();
};

// The output chosen for this process: MORVANE_PREVIEW_AUDIO=memory:FILE writes the PCM it would
// play into FILE (a test and benchmark aid); otherwise the default sound device. Null when there
// is no device or it does not take the format: the clip then plays silently.
std::unique_ptr<SoundOutput> makeSoundOutput(const QAudioFormat& format);

// Writes the PCM it is given into a file, consuming it at the pace a device would.
class MemoryOutput : public SoundOutput
{
public:
    MemoryOutput(const QString& path, const QAudioFormat& format);
    bool start(QIODevice* source) override;
    qint64 stop() override;
    qint64 processedSamples() const override { return m_processed; }

private:
    void pull();

    QFile m_file;
    QAudioFormat m_format;
    QIODevice* m_source = nullptr;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
    qint64 m_processed = 0;
};

// The default sound device through QAudioSink, in pull mode.
class DeviceOutput : public SoundOutput
{
public:
    explicit DeviceOutput(std::unique_ptr<QAudioSink> sink);
    ~DeviceOutput() override;
    bool start(QIODevice* source) override;
    qint64 stop() override;
    qint64 processedSamples() const override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    bool m_running = false;
};

// The clip's sound for the player: where it stands, starting and stopping it, and the clock the
// pictures follow while it plays.
class AudioPlayback : public QObject
{
    Q_OBJECT

public:
    explicit AudioPlayback(const AvsScript& script);
    ~AudioPlayback() override;

    // False when the clip plays silently: no sound, an unknown sample type, no usable output.
    bool hasSound() const { return m_output != nullptr; }
    const SampleLayout& layout() const { return m_layout; }

    // Where the next start plays from, as the sample under `frame`'s start.
    void seekToFrame(int frame);
    void start();
    // Keeps the place reached, so that the next start neither skips nor repeats.
    void stop();
    bool isRunning() const { return m_running; }

    // Microseconds of the clip's time the sound has reached.
    qint64 clockMicros() const;
    // Microseconds of the clip's time at which `frame` starts.
    qint64 frameMicros(int frame) const;
    // Sample frames handed to the output so far since opening: the place reached, or being
    // played when running.
    qint64 samplesDelivered() const;

signals:
    void lost(); // the output failed while playing; the clip goes on silently

private:
    qint64 heardSample() const;
    void drop();

    const AvsScript& m_script;
    SampleLayout m_layout;
    std::unique_ptr<SampleSource> m_source;
    std::unique_ptr<SoundOutput> m_output;
    qint64 m_startSample = 0; // where the running output started, or where the next start will
    qint64 m_delivered = 0;   // consumed by outputs before the current start
    bool m_running = false;
};

} // namespace morvane::preview
