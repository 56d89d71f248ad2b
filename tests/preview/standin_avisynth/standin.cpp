// A stand-in for the AviSynth library. Its "scripts" are text files of key=value lines:
//   frames=10  width=64  height=48  fps=25/1  format=RGB32|YV12|YUY2|RGB24  result=clip|int
// (the values shown are the defaults). Frame n's pixel at (x, y), counted from the top, is
// G = x, R = y, and B = n on the top row, 0 below it (each modulo 256), A = 0x80. Like
// AviSynth's RGB32 frames, rows are stored bottom-up, and rows are padded: the pitch is always
// larger than width*4, the padding bytes 0xEE. ConvertToRGB32 gives the same frames as RGB32.
// The clip's own frames in the other formats: RGB24 holds the same B, G, R, bottom-up too; YV12
// and YUY2 hold Y = x + 16 y + n at each pixel and, at chroma sample (cx, cy), U = 64 + cx +
// 32 cy and V = 192 + 3 cx + 8 cy (each modulo 256), a sample covering 2x2 pixels in YV12 and
// 2x1 in YUY2; their rows are padded with 0xEE as well.
// Only the top row differs from frame to frame, and frame buffers are reused, so making a frame
// costs next to nothing: the preview's benchmark then weighs the preview's own work alone, as a
// source whose frames are ready in memory would.
// audio=RATE/CHANNELS/TYPE gives the clip sound (none by default), TYPE one of s8 (unsigned
// around 128), s16, s24 (packed), s32, f32, or x for a type AviSynth does not have. It lasts as
// long as the pictures, and is a tone of standinToneHz whose phase follows the frame number:
// channel c of sample i is sin(2 pi standinToneHz i / RATE) / (2 (c + 1)), sample i being under
// frame i * fps_den / (RATE * fps_num).
// Eval takes the same text as a script's, given in place of a file's name.
// A script holding STANDIN_FAIL makes Import fail with a two-line message naming the line it is
// on; one holding STANDIN_CRASH makes Import crash the process, as a broken plug-in would.
// crash_at=N makes fetching frame N or a later one crash it, as a plug-in breaking in the middle
// of a clip would.
// open_delay_ms=N makes Import take N ms, as a source filter indexing a long video on its first
// open does; open_hang=1 makes it never return, as an engine stuck for good. frame_delay_ms=N
// makes fetching each frame take N ms, as a heavy filter chain does; slow_at=N with slow_ms=M
// makes fetching frame N alone take M ms more, as a source seeking far does.

#include "avsapi/avisynth_c.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#if defined(_WIN32)
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

static_assert(std::endian::native == std::endian::little, "pixels are written as native words");

struct AVS_ScriptEnvironment
{
    std::string error;
    std::deque<std::string> strings; // messages handed out, alive as long as the environment
};

struct AVS_Clip
{
    std::atomic<int> references{1};
    AVS_VideoInfo info{};
    int crashAt = -1;     // the first frame whose fetching crashes, -1 for none
    int frameDelayMs = 0; // how long fetching a frame takes
    int slowAt = -1;      // the frame that takes slowMs more, -1 for none
    int slowMs = 0;
    int pitchWords = 0;                      // the pitch in 32-bit words
    std::vector<std::vector<uint32_t>> pool; // buffers of released frames, for reuse
    std::mutex poolLock; // frames are made on the engine's thread and released on the window's
};

struct AVS_VideoFrame
{
    AVS_Clip* clip = nullptr;
    std::vector<uint32_t> buffer;
    // A frame in a format other than RGB32: its planes, Y U V or the one of a packed format.
    std::vector<unsigned char> native;
    size_t offsets[3] = {0, 0, 0};
    int pitches[3] = {0, 0, 0};
};

namespace {

void addReference(AVS_Clip* clip)
{
    ++clip->references;
}

void dropReference(AVS_Clip* clip)
{
    if (--clip->references == 0)
        delete clip;
}

AVS_Value errorValue(AVS_ScriptEnvironment* env, const std::string& message)
{
    env->strings.push_back(message);
    AVS_Value value{};
    value.type = avsTypeError;
    value.d.string = env->strings.back().c_str();
    return value;
}

AVS_Value clipValue(AVS_Clip* clip)
{
    AVS_Value value{};
    value.type = avsTypeClip;
    value.d.clip = clip;
    return value;
}

AVS_Clip* newClip(const AVS_VideoInfo& info)
{
    auto* clip = new AVS_Clip;
    clip->info = info;
    // Aligned to 64 bytes, then one more 64 so that padding is never absent.
    clip->pitchWords = (info.width * 4 + 63) / 64 * 16 + 16;
    return clip;
}

using Settings = std::map<std::string, std::string>;

bool readScript(const std::string& path, std::string* text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    *text = content.str();
    return true;
}

Settings parse(const std::string& text)
{
    Settings settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        settings[line.substr(0, equals)] = value;
    }
    return settings;
}

// Not a divisor of common rates, so a skip or a repeat of samples always shows in the phase.
constexpr double standinToneHz = 441.0;

int sampleType(const std::string& name)
{
    static const std::map<std::string, int> types = {{"s8", avsSampleInt8},
                                                     {"s16", avsSampleInt16},
                                                     {"s24", avsSampleInt24},
                                                     {"s32", avsSampleInt32},
                                                     {"f32", avsSampleFloat}};
    const auto found = types.find(name);
    return found == types.end() ? 1 << 5 : found->second;
}

void addAudio(const Settings& settings, AVS_VideoInfo* info)
{
    const auto found = settings.find("audio");
    if (found == settings.end())
        return;
    std::istringstream parts(found->second);
    std::string rate;
    std::string channels;
    std::string type;
    std::getline(parts, rate, '/');
    std::getline(parts, channels, '/');
    std::getline(parts, type);
    info->audio_samples_per_second = std::atoi(rate.c_str());
    info->nchannels = std::atoi(channels.c_str());
    info->sample_type = sampleType(type);
    info->num_audio_samples = static_cast<int64_t>(info->num_frames) *
                              info->audio_samples_per_second * info->fps_denominator /
                              std::max(info->fps_numerator, 1u);
}

// The tone's value of channel `c` at sample `i`, in -0.5 .. 0.5.
double tone(const AVS_VideoInfo& info, int64_t i, int c)
{
    const double pi = 3.14159265358979323846;
    const double phase =
        2 * pi *
        std::fmod(standinToneHz * static_cast<double>(i) / info.audio_samples_per_second, 1.0);
    return std::sin(phase) / (2 * (c + 1));
}

void writeSample(int type, double value, unsigned char* out)
{
    switch (type) {
    case avsSampleInt8:
        *out = static_cast<unsigned char>(128 + std::lround(value * 127));
        return;
    case avsSampleInt16: {
        const auto word = static_cast<int16_t>(std::lround(value * 32767));
        std::memcpy(out, &word, 2);
        return;
    }
    case avsSampleInt24: {
        const auto word = static_cast<int32_t>(std::lround(value * 8388607));
        std::memcpy(out, &word, 3); // the low three bytes, little-endian
        return;
    }
    case avsSampleInt32: {
        const auto word = static_cast<int32_t>(std::lround(value * 2147483647.0));
        std::memcpy(out, &word, 4);
        return;
    }
    default: {
        const auto word = static_cast<float>(value);
        std::memcpy(out, &word, 4);
    }
    }
}

int sampleBytes(int type)
{
    return type == avsSampleInt8 ? 1 : type == avsSampleInt16 ? 2 : type == avsSampleInt24 ? 3 : 4;
}

int number(const Settings& settings, const std::string& key, int fallback)
{
    const auto found = settings.find(key);
    return found == settings.end() ? fallback : std::atoi(found->second.c_str());
}

AVS_Value clipOf(AVS_ScriptEnvironment* env, const std::string& text, const char* path);

AVS_Value import(AVS_ScriptEnvironment* env, const char* path)
{
    std::string text;
    if (!path || !readScript(path, &text))
        return errorValue(env, std::string("Import: couldn't open \"") + (path ? path : "") + '"');
    return clipOf(env, text, path);
}

// A script's text as Import reads it from a file, named as Eval names its text.
AVS_Value eval(AVS_ScriptEnvironment* env, const char* text)
{
    return clipOf(env, text ? text : "", "Eval");
}

AVS_Value clipOf(AVS_ScriptEnvironment* env, const std::string& text, const char* path)
{
    if (text.find("STANDIN_CRASH") != std::string::npos)
        std::abort();
    if (const size_t fail = text.find("STANDIN_FAIL"); fail != std::string::npos) {
        const auto line =
            1 + std::count(text.begin(), text.begin() + static_cast<long>(fail), '\n');
        return errorValue(env, std::string("Script error: the stand-in was told to fail\n(") +
                                   path + ", line " + std::to_string(line) + ")");
    }
    const Settings settings = parse(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(number(settings, "open_delay_ms", 0)));
    while (number(settings, "open_hang", 0) != 0)
        std::this_thread::sleep_for(std::chrono::hours(1));
    if (settings.count("result") && settings.at("result") == "int") {
        AVS_Value value{};
        value.type = 'i';
        value.d.integer = 42;
        return value;
    }
    AVS_VideoInfo info{};
    info.width = number(settings, "width", 64);
    info.height = number(settings, "height", 48);
    info.num_frames = number(settings, "frames", 10);
    const std::string fps = settings.count("fps") ? settings.at("fps") : "25/1";
    info.fps_numerator = static_cast<unsigned>(std::atoi(fps.c_str()));
    const auto slash = fps.find('/');
    info.fps_denominator =
        slash == std::string::npos ? 1u : static_cast<unsigned>(std::atoi(fps.c_str() + slash + 1));
    const std::string format = settings.count("format") ? settings.at("format") : "RGB32";
    info.pixel_type = format == "YV12"    ? avsCsYv12
                      : format == "YUY2"  ? avsCsYuy2
                      : format == "RGB24" ? avsCsBgr24
                                          : avsCsBgr32;
    if (info.width <= 0 || info.height <= 0 || info.num_frames <= 0)
        return errorValue(env, "Script error: the stand-in needs positive sizes");
    addAudio(settings, &info);
    AVS_Clip* clip = newClip(info);
    clip->crashAt = number(settings, "crash_at", -1);
    clip->frameDelayMs = number(settings, "frame_delay_ms", 0);
    clip->slowAt = number(settings, "slow_at", -1);
    clip->slowMs = number(settings, "slow_ms", 0);
    return clipValue(clip);
}

AVS_Value convertToRgb32(AVS_ScriptEnvironment* env, AVS_Value args)
{
    const AVS_Value source = args.type == 'a' && args.array_size == 1 ? args.d.array[0] : args;
    if (source.type != avsTypeClip)
        return errorValue(env, "ConvertToRGB32: needs a clip");
    const auto* sourceClip = static_cast<AVS_Clip*>(source.d.clip);
    AVS_VideoInfo info = sourceClip->info;
    info.pixel_type = avsCsBgr32;
    AVS_Clip* clip = newClip(info);
    clip->crashAt = sourceClip->crashAt;
    clip->frameDelayMs = sourceClip->frameDelayMs;
    clip->slowAt = sourceClip->slowAt;
    clip->slowMs = sourceClip->slowMs;
    return clipValue(clip);
}

uint32_t pixel(int x, int y, int n)
{
    const uint32_t blue = y == 0 ? static_cast<uint32_t>(n & 0xff) : 0;
    return 0x80000000u | static_cast<uint32_t>(y & 0xff) << 16 |
           static_cast<uint32_t>(x & 0xff) << 8 | blue;
}

// The memory row of picture row y: the bottom row comes first.
uint32_t* row(const AVS_Clip& clip, std::vector<uint32_t>& buffer, int y)
{
    return buffer.data() + static_cast<size_t>(clip.info.height - 1 - y) * clip.pitchWords;
}

std::vector<uint32_t> newBuffer(const AVS_Clip& clip)
{
    std::vector<uint32_t> buffer(static_cast<size_t>(clip.pitchWords) * clip.info.height,
                                 0xEEEEEEEEu);
    for (int y = 0; y < clip.info.height; ++y) {
        uint32_t* out = row(clip, buffer, y);
        for (int x = 0; x < clip.info.width; ++x)
            out[x] = pixel(x, y, 0);
    }
    return buffer;
}

void paintTopRow(const AVS_Clip& clip, int n, std::vector<uint32_t>& buffer)
{
    uint32_t* out = row(clip, buffer, 0);
    for (int x = 0; x < clip.info.width; ++x)
        out[x] = pixel(x, 0, n);
}

// Rows of `bytes` bytes padded past the next 64, as AviSynth aligns them.
int paddedPitch(int bytes)
{
    return (bytes + 63) / 64 * 64 + 64;
}

unsigned char lumaAt(int x, int y, int n)
{
    return static_cast<unsigned char>(x + 16 * y + n);
}

unsigned char uAt(int cx, int cy)
{
    return static_cast<unsigned char>(64 + cx + 32 * cy);
}

unsigned char vAt(int cx, int cy)
{
    return static_cast<unsigned char>(192 + 3 * cx + 8 * cy);
}

// The plane's memory, `rows` rows of `pitch` bytes, appended to the frame's, all 0xEE.
unsigned char* addPlane(AVS_VideoFrame* frame, int plane, int pitch, int rows)
{
    frame->offsets[plane] = frame->native.size();
    frame->pitches[plane] = pitch;
    frame->native.resize(frame->native.size() + static_cast<size_t>(pitch) * rows, 0xEE);
    return frame->native.data() + frame->offsets[plane];
}

void makeYv12(AVS_VideoFrame* frame, int width, int height, int n)
{
    unsigned char* y = addPlane(frame, 0, paddedPitch(width), height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            y[row * frame->pitches[0] + x] = lumaAt(x, row, n);
    unsigned char* u = addPlane(frame, 1, paddedPitch(width / 2), height / 2);
    unsigned char* v = addPlane(frame, 2, paddedPitch(width / 2), height / 2);
    u = frame->native.data() + frame->offsets[1]; // the resize above may have moved it
    for (int cy = 0; cy < height / 2; ++cy)
        for (int cx = 0; cx < width / 2; ++cx) {
            u[cy * frame->pitches[1] + cx] = uAt(cx, cy);
            v[cy * frame->pitches[2] + cx] = vAt(cx, cy);
        }
}

void makeYuy2(AVS_VideoFrame* frame, int width, int height, int n)
{
    unsigned char* out = addPlane(frame, 0, paddedPitch(width * 2), height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            unsigned char* pair = out + row * frame->pitches[0] + x / 2 * 4;
            pair[x % 2 * 2] = lumaAt(x, row, n);
            pair[x % 2 * 2 + 1] = x % 2 == 0 ? uAt(x / 2, row) : vAt(x / 2, row);
        }
}

void makeRgb24(AVS_VideoFrame* frame, int width, int height, int n)
{
    unsigned char* out = addPlane(frame, 0, paddedPitch(width * 3), height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const uint32_t bgra = pixel(x, row, n);
            unsigned char* at = out + (height - 1 - row) * frame->pitches[0] + x * 3;
            at[0] = static_cast<unsigned char>(bgra);
            at[1] = static_cast<unsigned char>(bgra >> 8);
            at[2] = static_cast<unsigned char>(bgra >> 16);
        }
}

// A frame of a clip whose own format is not RGB32, made afresh each time: only tests use them.
void makeNative(AVS_VideoFrame* frame, int n)
{
    const AVS_VideoInfo& info = frame->clip->info;
    if (info.pixel_type == avsCsYv12)
        makeYv12(frame, info.width, info.height, n);
    else if (info.pixel_type == avsCsYuy2)
        makeYuy2(frame, info.width, info.height, n);
    else
        makeRgb24(frame, info.width, info.height, n);
}

} // namespace

STANDIN_EXPORT AVS_ScriptEnvironment* AVSC_CC avs_create_script_environment(int version)
{
    return version <= 12 ? new AVS_ScriptEnvironment : nullptr;
}

STANDIN_EXPORT void AVSC_CC avs_delete_script_environment(AVS_ScriptEnvironment* env)
{
    delete env;
}

STANDIN_EXPORT const char* AVSC_CC avs_get_error(AVS_ScriptEnvironment* env)
{
    return env->error.empty() ? nullptr : env->error.c_str();
}

STANDIN_EXPORT AVS_Value AVSC_CC avs_invoke(AVS_ScriptEnvironment* env, const char* name,
                                            AVS_Value args, const char** /*arg_names*/)
{
    const std::string function = name ? name : "";
    if (function == "Import") {
        const AVS_Value path = args.type == 'a' && args.array_size == 1 ? args.d.array[0] : args;
        return import(env, path.type == avsTypeString ? path.d.string : nullptr);
    }
    if (function == "Eval") {
        const AVS_Value text = args.type == 'a' && args.array_size == 1 ? args.d.array[0] : args;
        return eval(env, text.type == avsTypeString ? text.d.string : nullptr);
    }
    if (function == "ConvertToRGB32")
        return convertToRgb32(env, args);
    return errorValue(env, "Script error: There is no function named '" + function + "'.");
}

STANDIN_EXPORT void AVSC_CC avs_release_value(AVS_Value value)
{
    if (value.type == avsTypeClip)
        dropReference(static_cast<AVS_Clip*>(value.d.clip));
}

STANDIN_EXPORT AVS_Clip* AVSC_CC avs_take_clip(AVS_Value value, AVS_ScriptEnvironment*)
{
    if (value.type != avsTypeClip)
        return nullptr;
    auto* clip = static_cast<AVS_Clip*>(value.d.clip);
    addReference(clip);
    return clip;
}

STANDIN_EXPORT void AVSC_CC avs_release_clip(AVS_Clip* clip)
{
    dropReference(clip);
}

STANDIN_EXPORT const char* AVSC_CC avs_clip_get_error(AVS_Clip*)
{
    return nullptr;
}

STANDIN_EXPORT const AVS_VideoInfo* AVSC_CC avs_get_video_info(AVS_Clip* clip)
{
    return &clip->info;
}

STANDIN_EXPORT AVS_VideoFrame* AVSC_CC avs_get_frame(AVS_Clip* clip, int n)
{
    n = std::max(0, std::min(n, clip->info.num_frames - 1));
    if (clip->crashAt >= 0 && n >= clip->crashAt)
        std::abort();
    std::this_thread::sleep_for(
        std::chrono::milliseconds(clip->frameDelayMs + (n == clip->slowAt ? clip->slowMs : 0)));
    auto* frame = new AVS_VideoFrame;
    frame->clip = clip;
    addReference(clip);
    if (clip->info.pixel_type != avsCsBgr32) {
        makeNative(frame, n);
        return frame;
    }
    {
        const std::lock_guard lock(clip->poolLock);
        if (!clip->pool.empty()) {
            frame->buffer = std::move(clip->pool.back());
            clip->pool.pop_back();
        }
    }
    if (frame->buffer.empty())
        frame->buffer = newBuffer(*clip);
    paintTopRow(*clip, n, frame->buffer);
    return frame;
}

STANDIN_EXPORT void AVSC_CC avs_release_video_frame(AVS_VideoFrame* frame)
{
    if (frame->native.empty()) {
        const std::lock_guard lock(frame->clip->poolLock);
        frame->clip->pool.push_back(std::move(frame->buffer));
    }
    dropReference(frame->clip);
    delete frame;
}

// The index of `plane` among a native frame's, -1 for none.
static int nativePlane(const AVS_VideoFrame* frame, int plane)
{
    const bool planar = frame->clip->info.pixel_type == avsCsYv12;
    if (!planar)
        return plane == avsDefaultPlane ? 0 : -1;
    return plane == avsDefaultPlane || plane == avsPlanarY ? 0
           : plane == avsPlanarU                           ? 1
           : plane == avsPlanarV                           ? 2
                                                           : -1;
}

STANDIN_EXPORT int AVSC_CC avs_get_pitch_p(const AVS_VideoFrame* frame, int plane)
{
    if (!frame->native.empty()) {
        const int index = nativePlane(frame, plane);
        return index < 0 ? 0 : frame->pitches[index];
    }
    return plane == avsDefaultPlane ? frame->clip->pitchWords * 4 : 0;
}

STANDIN_EXPORT const unsigned char* AVSC_CC avs_get_read_ptr_p(const AVS_VideoFrame* frame,
                                                               int plane)
{
    if (!frame->native.empty()) {
        const int index = nativePlane(frame, plane);
        return index < 0 ? nullptr : frame->native.data() + frame->offsets[index];
    }
    return plane == avsDefaultPlane ? reinterpret_cast<const unsigned char*>(frame->buffer.data())
                                    : nullptr;
}

STANDIN_EXPORT int AVSC_CC avs_get_audio(AVS_Clip* clip, void* buf, int64_t start, int64_t count)
{
    const AVS_VideoInfo& info = clip->info;
    if (info.audio_samples_per_second <= 0 || info.nchannels <= 0 || count < 0)
        return 1;
    const int bytes = sampleBytes(info.sample_type);
    auto* out = static_cast<unsigned char*>(buf);
    for (int64_t i = start; i < start + count; ++i) {
        const bool inside = i >= 0 && i < info.num_audio_samples;
        for (int c = 0; c < info.nchannels; ++c, out += bytes)
            writeSample(info.sample_type, inside ? tone(info, i, c) : 0.0, out);
    }
    return 0;
}

// Each export has exactly the type the preview resolves it as.
static_assert(
    std::is_same_v<decltype(&avs_create_script_environment), avs_create_script_environment_func>);
static_assert(
    std::is_same_v<decltype(&avs_delete_script_environment), avs_delete_script_environment_func>);
static_assert(std::is_same_v<decltype(&avs_get_error), avs_get_error_func>);
static_assert(std::is_same_v<decltype(&avs_invoke), avs_invoke_func>);
static_assert(std::is_same_v<decltype(&avs_release_value), avs_release_value_func>);
static_assert(std::is_same_v<decltype(&avs_take_clip), avs_take_clip_func>);
static_assert(std::is_same_v<decltype(&avs_release_clip), avs_release_clip_func>);
static_assert(std::is_same_v<decltype(&avs_clip_get_error), avs_clip_get_error_func>);
static_assert(std::is_same_v<decltype(&avs_get_video_info), avs_get_video_info_func>);
static_assert(std::is_same_v<decltype(&avs_get_frame), avs_get_frame_func>);
static_assert(std::is_same_v<decltype(&avs_release_video_frame), avs_release_video_frame_func>);
static_assert(std::is_same_v<decltype(&avs_get_pitch_p), avs_get_pitch_p_func>);
static_assert(std::is_same_v<decltype(&avs_get_read_ptr_p), avs_get_read_ptr_p_func>);
static_assert(std::is_same_v<decltype(&avs_get_audio), avs_get_audio_func>);
