#pragma once

// One media file opened through FFMS2: its index (kept in the user's cache folder), the pictures
// of its first video track in one of AviSynth's formats, and the sound of its first audio track,
// each reached by number, in any order.

#include "plugins/dgdecode/retime.h"
#include "plugins/dgdecode/sourceerror.h"

#include <ffms.h>
#include <mutex>
#include <stdexcept>
#include <string>

namespace morvane::plugins {

// The pixel layouts a clip can come out in, as AviSynth names them.
enum class PictureFormat { YV12, YV16, YV24, YUY2, RGB32, RGB24 };

struct SourceOptions
{
    bool video = true;
    bool audio = true;
    // AviSynth's pixel_type: empty, "FULL" or "AUTO" for the layout nearest the file's own; also
    // YV12, YV16, YV24, YUY2, RGB32 (or RGB, ARGB), RGB24, and YUV for any of the YUV ones.
    std::string pixelType;
    int threads = 0; // decoding threads; 0 for one per processor
};

class FfmsFile
{
public:
    // Throws SourceError: no such file, empty, not media, no video (when asked for), ...
    FfmsFile(const std::string& path, const SourceOptions& options);
    ~FfmsFile();
    FfmsFile(const FfmsFile&) = delete;
    FfmsFile& operator=(const FfmsFile&) = delete;

    bool hasVideo() const { return m_video != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    PictureFormat format() const { return m_format; }
    int frameCount() const { return m_frameCount; }
    Rate rate() const { return m_rate; }
    // When each picture starts and the last ends, for retiming.
    Timeline timeline() const;
    // Picture n (0 .. frameCount()-1); valid until the next call. A picture that cannot be
    // decoded (a file cut short) gives the last one before it that can. Throws SourceError when
    // none can.
    const FFMS_Frame& picture(int n);

    bool hasAudio() const { return m_audio != nullptr; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    FFMS_SampleFormat sampleFormat() const { return m_sampleFormat; }
    int bytesPerSample() const; // one channel's
    int64_t sampleCount() const { return m_sampleCount; }
    // Sample frames start .. start+count-1 into buffer; silence where the sound has none.
    void sound(void* buffer, int64_t start, int64_t count);

private:
    void release();
    FFMS_Index* indexOf(const std::string& path);
    void openVideo(const std::string& path, FFMS_Index* index, const SourceOptions& options);
    void chooseFormat(const std::string& pixelType);
    void openAudio(const std::string& path, FFMS_Index* index);

    FFMS_VideoSource* m_video = nullptr;
    FFMS_AudioSource* m_audio = nullptr;
    std::mutex m_lock; // one decoder each: AviSynth may ask from more than one thread
    int m_width = 0;
    int m_height = 0;
    PictureFormat m_format = PictureFormat::YV12;
    int m_frameCount = 0;
    Rate m_rate;
    int m_sampleRate = 0;
    int m_channels = 0;
    FFMS_SampleFormat m_sampleFormat = FFMS_FMT_S16;
    int64_t m_sampleCount = 0;
};

} // namespace morvane::plugins
