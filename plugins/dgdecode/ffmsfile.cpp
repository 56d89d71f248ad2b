/*
 * Opens a media file through FFMS2 and serves its pictures and sound to AviSynth. The constructor
 * first stamps the file by path, size and modification time, reads a cached index keyed on that
 * stamp or builds and stores a new one, then opens the first video track and the first audio track
 * from it. The video's output layout is chosen from pixel_type in two passes: FFMS2 first picks
 * among the allowed layouts, then that one layout is fixed at an even size where subsampling needs
 * it. Audio that comes as doubles is converted to float. Video is opened before audio because the
 * audio delay depends on whether video is open, and picture() and sound() share one mutex.
 */
#include "plugins/dgdecode/ffmsfile.h"

#include "plugins/dgdecode/indexcache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace morvane::plugins {

namespace {

namespace fs = std::filesystem;

// FFMS2's own words on a failure, for the end of ours.
class ErrorInfo
{
public:
    // Points FFMS2's error structure at this object's buffer so messages land here; the empty
    // first byte makes detail() give nothing when FFMS2 wrote no text.
    ErrorInfo()
    {
        m_info.Buffer = m_text;
        m_info.BufferSize = sizeof m_text;
        m_text[0] = '\0';
    }
    FFMS_ErrorInfo* get() { return &m_info; }
    int subType() const { return m_info.SubType; }
    // Wrapped in full-width parentheses so it can be appended directly to the Chinese messages
    // thrown below.
    std::string detail() const { return m_text[0] ? std::string("（") + m_text + "）" : ""; }

private:
    FFMS_ErrorInfo m_info{};
    char m_text[1024];
};

void initialiseOnce()
{
    // call_once makes FFMS_Init and the log level run a single time, even when clips are opened
    // from several threads at once.
    static std::once_flag once;
    std::call_once(once, [] {
        FFMS_Init(0, 0);
        // Decoders' notes would go to the preview's standard error, which nobody reads.
        FFMS_SetLogLevel(FFMS_LOG_QUIET);
    });
}

// The file as the index is keyed: throws for what can be told before reading it.
FileStamp stampOf(const std::string& path)
{
    // The checks run in this order so the message names the first thing wrong: no name, missing, a
    // folder, unreadable, then empty.
    if (path.empty())
        throw SourceError("没有给出文件名");
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        throw SourceError("文件不存在");
    if (S_ISDIR(info.st_mode))
        throw SourceError("这是一个文件夹，不是视频文件");
    if (::access(path.c_str(), R_OK) != 0)
        throw SourceError("没有读取这个文件的权限");
    if (info.st_size == 0)
        throw SourceError("文件是空的");
    // When the absolute path cannot be made, the path as given keys the index instead of failing.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // The modification time is in nanoseconds, so 12 s and 500 ns become 12000000500. Any change
    // to size or time gives a different key, so the index of an older version of the file is never
    // found by name.
    return {error ? path : absolute.string(), int64_t(info.st_size),
            int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

FFMS_Index* readCached(const fs::path& file, const std::string& source)
{
    std::error_code error;
    // An empty path means there is no cache folder; the index is then built each time and not
    // kept.
    if (file.empty() || !fs::exists(file, error))
        return nullptr;
    ErrorInfo info;
    FFMS_Index* index = FFMS_ReadIndex(file.c_str(), info.get());
    // FFMS_IndexBelongsToFile returns 0 only when the index was made from this source, which
    // covers a hash clash in the file name.
    if (index && FFMS_IndexBelongsToFile(index, source.c_str(), info.get()) == 0) {
        // Marked as used now, so that the folder's pruning takes the indexes of old files first.
        fs::last_write_time(file, fs::file_time_type::clock::now(), error);
        return index;
    }
    FFMS_DestroyIndex(index); // stale or damaged: made again below
    return nullptr;
}

// Written under a name of its own first, so that an indexing cut short (the mount cancelled, the
// process ended) never leaves half an index to be read next time.
void storeCached(const fs::path& file, FFMS_Index* index)
{
    if (file.empty())
        return;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // The process id keeps two processes indexing the same file from writing into one partial
    // file.
    const fs::path partial = file.string() + "." + std::to_string(::getpid()) + ".part";
    ErrorInfo info;
    // The rename happens only after a complete write. The remove then clears a partial file left
    // by a failed write; its error is ignored.
    if (FFMS_WriteIndex(partial.c_str(), index, info.get()) == 0)
        fs::rename(partial, file, error);
    fs::remove(partial, error);
    // Pruning after each store keeps the folder bounded and never removes the index just written.
    pruneIndexFolder(file.parent_path(), file);
}

FFMS_Index* makeIndex(const std::string& path)
{
    ErrorInfo info;
    FFMS_Indexer* indexer = FFMS_CreateIndexer(path.c_str(), info.get());
    if (!indexer)
        throw SourceError("无法识别的文件格式，不是视频或音频文件" + info.detail());
    // Audio tracks are indexed as well, so openAudio can find one. The 0 leaves their samples
    // undumped.
    FFMS_TrackTypeIndexSettings(indexer, FFMS_TYPE_AUDIO, 1, 0);
    // A file cut short keeps the part before the cut.
    FFMS_Index* index = FFMS_DoIndexing2(indexer, FFMS_IEH_STOP_TRACK, info.get());
    if (!index)
        throw SourceError("读取文件时出错" + info.detail());
    return index;
}

// evenWidth and evenHeight mark layouts whose chroma is halved across or down, so their size must
// be even in that direction.
struct Layout
{
    const char* ffmsName;
    PictureFormat format;
    bool evenWidth;
    bool evenHeight;
};

constexpr Layout layouts[] = {
    {"yuv420p", PictureFormat::YV12, true, true},   {"yuv422p", PictureFormat::YV16, true, false},
    {"yuv444p", PictureFormat::YV24, false, false}, {"yuyv422", PictureFormat::YUY2, true, false},
    {"bgra", PictureFormat::RGB32, false, false},   {"bgr24", PictureFormat::RGB24, false, false},
};

// The layouts a pixel_type allows, best first; empty for a name AviSynth does not know.
std::vector<const Layout*> layoutsFor(std::string type)
{
    // Upper-cased so "yv12" and "YV12" match alike.
    std::transform(type.begin(), type.end(), type.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::vector<const Layout*> result;
    auto pick = [&result](std::initializer_list<PictureFormat> formats) {
        for (const PictureFormat format : formats) {
            for (const Layout& layout : layouts) {
                if (layout.format == format)
                    result.push_back(&layout);
            }
        }
    };
    using F = PictureFormat;
    // Each list is in order of preference. A name not listed leaves the result empty, and
    // chooseFormat throws for it.
    if (type.empty() || type == "FULL" || type == "AUTO")
        pick({F::YV12, F::YV16, F::YV24, F::YUY2, F::RGB32, F::RGB24});
    else if (type == "YUV")
        pick({F::YV12, F::YV16, F::YV24, F::YUY2});
    else if (type == "YV12")
        pick({F::YV12});
    else if (type == "YV16")
        pick({F::YV16});
    else if (type == "YV24")
        pick({F::YV24});
    else if (type == "YUY2")
        pick({F::YUY2});
    else if (type == "RGB32" || type == "RGB" || type == "ARGB")
        pick({F::RGB32});
    else if (type == "RGB24")
        pick({F::RGB24});
    return result;
}

} // namespace

FfmsFile::FfmsFile(const std::string& path, const SourceOptions& options)
{
    initialiseOnce();
    // The index is needed only to open the sources. The unique_ptr destroys it on leaving the
    // constructor, whether or not it throws.
    std::unique_ptr<FFMS_Index, decltype(&FFMS_DestroyIndex)> index(indexOf(path),
                                                                    &FFMS_DestroyIndex);
    try {
        if (options.video)
            openVideo(path, index.get(), options);
        if (options.audio)
            openAudio(path, index.get());
    } catch (...) {
        release(); // no destructor runs for an object whose constructor threw
        throw;
    }
}

FfmsFile::~FfmsFile()
{
    release();
}

void FfmsFile::release()
{
    if (m_video)
        FFMS_DestroyVideoSource(m_video);
    if (m_audio)
        FFMS_DestroyAudioSource(m_audio);
    // Cleared so that a second call does nothing.
    m_video = nullptr;
    m_audio = nullptr;
}

FFMS_Index* FfmsFile::indexOf(const std::string& path)
{
    const FileStamp stamp = stampOf(path);
    // XDG_CACHE_HOME wins over HOME. If neither is an absolute path, the folder is empty and
    // caching is off.
    const fs::path folder = indexFolder(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
    const fs::path cached = folder.empty() ? fs::path() : folder / indexFileName(stamp);
    if (FFMS_Index* index = readCached(cached, path))
        return index;
    FFMS_Index* index = makeIndex(path);
    storeCached(cached, index);
    return index;
}

void FfmsFile::openVideo(const std::string& path, FFMS_Index* index, const SourceOptions& options)
{
    ErrorInfo info;
    const int track = FFMS_GetFirstIndexedTrackOfType(index, FFMS_TYPE_VIDEO, info.get());
    if (track < 0)
        throw SourceError("文件里没有视频");
    // For example, 0 threads on an eight-core machine gives 8. The max keeps it at least 1 when
    // hardware_concurrency reports 0.
    const int threads = options.threads > 0
                            ? options.threads
                            : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    m_video =
        FFMS_CreateVideoSource(path.c_str(), track, index, threads, FFMS_SEEK_NORMAL, info.get());
    if (!m_video)
        throw SourceError("无法解码文件里的视频" + info.detail());
    const FFMS_VideoProperties* properties = FFMS_GetVideoProperties(m_video);
    m_frameCount = properties->NumFrames;
    if (m_frameCount <= 0)
        throw SourceError("文件里没有能解码的画面");
    m_rate = {properties->FPSNumerator, properties->FPSDenominator};
    // A file that reports no usable rate is treated as 25 frames a second.
    if (m_rate.num <= 0 || m_rate.den <= 0)
        m_rate = {25, 1};
    chooseFormat(options.pixelType);
}

void FfmsFile::chooseFormat(const std::string& pixelType)
{
    const std::vector<const Layout*> allowed = layoutsFor(pixelType);
    if (allowed.empty())
        throw SourceError("不认识的 pixel_type \"" + pixelType + "\"");
    // The -1 ends the list FFMS_SetOutputFormatV2 reads. From this list FFMS2 picks the target
    // that best matches the source.
    std::vector<int> targets;
    for (const Layout* layout : allowed)
        targets.push_back(FFMS_GetPixFmt(layout->ffmsName));
    targets.push_back(-1);
    ErrorInfo info;
    // The first picture is decoded only to learn the encoded size.
    const FFMS_Frame* first = FFMS_GetFrame(m_video, 0, info.get());
    if (!first)
        throw SourceError("无法解码第一个画面" + info.detail());
    const int width = first->EncodedWidth;
    const int height = first->EncodedHeight;
    if (FFMS_SetOutputFormatV2(m_video, targets.data(), width, height, FFMS_RESIZER_BICUBIC,
                               info.get()) != 0)
        throw SourceError("无法把画面转换成 AviSynth 的格式" + info.detail());
    // It is decoded again after the format change, so that ConvertedPixelFormat tells which target
    // FFMS2 picked.
    first = FFMS_GetFrame(m_video, 0, info.get());
    if (!first)
        throw SourceError("无法解码第一个画面" + info.detail());
    // If the picked format matches no allowed layout, the first, best one is used.
    const Layout* chosen = allowed.front();
    for (const Layout* layout : allowed) {
        if (FFMS_GetPixFmt(layout->ffmsName) == first->ConvertedPixelFormat)
            chosen = layout;
    }
    m_format = chosen->format;
    // AviSynth's subsampled layouts need whole chroma samples: an odd edge is scaled away.
    m_width = chosen->evenWidth ? width & ~1 : width;
    m_height = chosen->evenHeight ? height & ~1 : height;
    if (m_width <= 0 || m_height <= 0)
        throw SourceError("画面太小");
    // The second call pins the one chosen layout and scales to the evened size, so every frame
    // comes out in the format recorded in m_format.
    const int single[] = {FFMS_GetPixFmt(chosen->ffmsName), -1};
    if (FFMS_SetOutputFormatV2(m_video, single, m_width, m_height, FFMS_RESIZER_BICUBIC,
                               info.get()) != 0)
        throw SourceError("无法把画面转换成 AviSynth 的格式" + info.detail());
}

void FfmsFile::openAudio(const std::string& path, FFMS_Index* index)
{
    ErrorInfo info;
    const int track = FFMS_GetFirstIndexedTrackOfType(index, FFMS_TYPE_AUDIO, info.get());
    if (track < 0)
        return; // a silent clip, as AviSynth gives for a file without sound
    // Sample 0 is heard with picture 0.
    const int delay = m_video ? FFMS_DELAY_FIRST_VIDEO_TRACK : FFMS_DELAY_TIME_ZERO;
    m_audio = FFMS_CreateAudioSource(path.c_str(), track, index, delay, info.get());
    if (!m_audio)
        return; // sound that cannot be decoded does not keep the pictures from playing
    const FFMS_AudioProperties* properties = FFMS_GetAudioProperties(m_audio);
    // FFMS_CreateResampleOptions starts from the source's own settings, so only the sample format
    // is changed.
    if (properties->SampleFormat == FFMS_FMT_DBL) {
        // AviSynth has no 64-bit samples.
        FFMS_ResampleOptions* resample = FFMS_CreateResampleOptions(m_audio);
        resample->SampleFormat = FFMS_FMT_FLT;
        const bool converted = FFMS_SetOutputFormatA(m_audio, resample, info.get()) == 0;
        FFMS_DestroyResampleOptions(resample);
        if (!converted) {
            FFMS_DestroyAudioSource(m_audio);
            m_audio = nullptr;
            return;
        }
        m_sampleFormat = FFMS_FMT_FLT;
    } else {
        m_sampleFormat = static_cast<FFMS_SampleFormat>(properties->SampleFormat);
    }
    // The rate and channels are read from the properties taken before conversion; the conversion
    // changes only the sample format.
    m_sampleRate = properties->SampleRate;
    m_channels = properties->Channels;
    m_sampleCount = properties->NumSamples;
}

Timeline FfmsFile::timeline() const
{
    Timeline result;
    FFMS_Track* track = FFMS_GetTrackFromVideo(m_video);
    const FFMS_TrackTimeBase* base = FFMS_GetTimeBase(track);
    // FFMS2's time base gives milliseconds per PTS unit, so the division by 1000 makes tick a
    // number of seconds.
    const double tick = double(base->Num) / double(base->Den) / 1000; // seconds
    const int count = FFMS_GetNumFrames(track);
    result.starts.reserve(count);
    for (int i = 0; i < count; ++i)
        result.starts.push_back(double(FFMS_GetFrameInfo(track, i)->PTS) * tick);
    const FFMS_VideoProperties* properties = FFMS_GetVideoProperties(m_video);
    result.end = properties->LastEndTime;
    // The negated test also catches an end that is NaN. For starts 0, 0.04 and 0.08, the average
    // is 0.04 and the end is 0.12.
    if (!(result.end > result.starts.back())) {
        // No duration for the last picture: it lasts as long as the average one.
        const double average = count > 1
                                   ? (result.starts.back() - result.starts.front()) / (count - 1)
                                   : double(m_rate.den) / double(m_rate.num);
        result.end = result.starts.back() + average;
    }
    // Half a tick is the rounding room when matching times to pictures.
    result.slack = tick / 2;
    return result;
}

const FFMS_Frame& FfmsFile::picture(int n)
{
    const std::lock_guard guard(m_lock);
    if (!m_video)
        throw SourceError("这个剪辑只有声音，没有画面"); // video=false
    ErrorInfo info;
    // A number outside the clip is clamped, so -5 gives picture 0 and anything past the end gives
    // the last picture.
    n = std::clamp(n, 0, m_frameCount - 1);
    // Past a cut the decoder has nothing: the last picture it has stands for the rest.
    for (int tried = n; tried >= 0 && tried > n - 64; --tried) {
        if (const FFMS_Frame* frame = FFMS_GetFrame(m_video, tried, info.get()))
            return *frame;
    }
    throw SourceError("无法解码第 " + std::to_string(n) + " 帧" + info.detail());
}

int FfmsFile::bytesPerSample() const
{
    // U8 is 1 byte, S16 is 2, DBL is 8, and S32 and FLT are 4.
    switch (m_sampleFormat) {
    case FFMS_FMT_U8:
        return 1;
    case FFMS_FMT_S16:
        return 2;
    case FFMS_FMT_DBL:
        return 8;
    case FFMS_FMT_S32:
    case FFMS_FMT_FLT:
        break;
    }
    return 4;
}

void FfmsFile::sound(void* buffer, int64_t start, int64_t count)
{
    const std::lock_guard guard(m_lock);
    // One sample frame holds every channel; S16 stereo, for example, is 4 bytes.
    const int64_t frameBytes = int64_t(bytesPerSample()) * m_channels;
    auto* bytes = static_cast<unsigned char*>(buffer);
    // For start -10, count 30 and 100 samples, first is 0 and last is 20. The 20 decoded samples
    // are written 10 frames into the buffer, after 10 frames of silence.
    const int64_t first = std::clamp<int64_t>(start, 0, m_sampleCount);
    const int64_t last = std::clamp<int64_t>(start + count, 0, m_sampleCount);
    // Silence before and after: 0x80 is an unsigned byte's zero.
    const int zero = m_sampleFormat == FFMS_FMT_U8 ? 0x80 : 0;
    // The whole buffer is cleared first, so the parts that lie outside the sound are left silent.
    std::memset(bytes, zero, static_cast<size_t>(count * frameBytes));
    if (last <= first)
        return;
    ErrorInfo info;
    if (FFMS_GetAudio(m_audio, bytes + (first - start) * frameBytes, first, last - first,
                      info.get()) != 0) {
        // A stretch that cannot be decoded plays as silence rather than stop the clip.
        std::memset(bytes, zero, static_cast<size_t>(count * frameBytes));
    }
}

} // namespace morvane::plugins
