#pragma once

#include "avsapi/avisynth_c.h"
#include "preview/samplelayout.h"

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
class Engine;
}

namespace morvane::preview {

// The clip's sound as a stream of PCM bytes in the layout's output format, as the engine makes it
// ahead. What the engine has not made yet is not there: the output then waits, and so does the
// sound's clock, rather than playing silence in place of the clip's sound.
class SampleSource : public QIODevice
{
public:
    SampleSource(Engine& engine, SampleLayout layout);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    Engine& m_engine;
    SampleLayout m_layout;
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
    // The sound of the clip `info` describes, which `engine` has open.
    AudioPlayback(Engine& engine, const AVS_VideoInfo& info);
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

    Engine& m_engine;
    AVS_VideoInfo m_info;
    SampleLayout m_layout;
    std::unique_ptr<SampleSource> m_source;
    std::unique_ptr<SoundOutput> m_output;
    qint64 m_startSample = 0; // where the running output started, or where the next start will
    qint64 m_delivered = 0;   // consumed by outputs before the current start
    bool m_running = false;
};

} // namespace morvane::preview
