#include "plugins/dgdecode/sourceclip.h"

#include "plugins/dgdecode/picturecopy.h"
#include "plugins/dgdecode/retime.h"
#include "plugins/host.h"
#include "plugins/values.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace morvane::plugins {

namespace {

struct SourceClip
{
    std::unique_ptr<FfmsFile> file;
    // The picture each frame shows; empty when frame n is picture n.
    std::vector<int> pictures;
    std::string name; // "DirectShowSource: \"path\"", for errors while playing
};

std::string decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

SourceClip* clipOf(AVS_FilterInfo* info)
{
    return static_cast<SourceClip*>(info->user_data);
}

AVS_VideoFrame* AVSC_CC getFrame(AVS_FilterInfo* info, int n)
{
    SourceClip& clip = *clipOf(info);
    n = std::max(0, std::min(n, info->vi.num_frames - 1));
    const int picture = clip.pictures.empty()
                            ? std::min(n, clip.file->frameCount() - 1)
                            : clip.pictures[std::min<size_t>(n, clip.pictures.size() - 1)];
    try {
        const FFMS_Frame& source = clip.file->picture(picture);
        AVS_VideoFrame* frame = avs().newVideoFrameA(info->env, &info->vi, avsFrameAlign);
        copyPicture(source, clip.file->format(), frame);
        return frame;
    } catch (const std::exception& error) {
        info->error = savedText(info->env, clip.name + "：" + error.what());
        return nullptr;
    }
}

int AVSC_CC getAudio(AVS_FilterInfo* info, void* buffer, int64_t start, int64_t count)
{
    clipOf(info)->file->sound(buffer, start, count);
    return 0;
}

int AVSC_CC getParity(AVS_FilterInfo*, int)
{
    return 0; // frames, not fields
}

int AVSC_CC setCacheHints(AVS_FilterInfo*, int, int)
{
    return 0;
}

void AVSC_CC freeFilter(AVS_FilterInfo* info)
{
    delete clipOf(info);
    info->user_data = nullptr;
}

int avsSampleType(FFMS_SampleFormat format)
{
    switch (format) {
    case FFMS_FMT_U8:
        return avsSampleInt8;
    case FFMS_FMT_S16:
        return avsSampleInt16;
    case FFMS_FMT_S32:
        return avsSampleInt32;
    case FFMS_FMT_FLT:
    case FFMS_FMT_DBL: // made float by the file
        break;
    }
    return avsSampleFloat;
}

// The frames and their rate: the file's own, a rate given to its pictures as they are (fps
// alone, as AviSynth users know it: the pictures play faster or slower), or the pictures
// repeated and dropped by their times to reach the rate (convertfps).
void setPictures(SourceClip& clip, AVS_VideoInfo& info, const ClipRequest& request)
{
    const FfmsFile& file = *clip.file;
    const Rate rate = request.fps ? rateFromFps(*request.fps) : file.rate();
    if (rate.num <= 0 || rate.num > UINT32_MAX || rate.den > UINT32_MAX)
        throw SourceError("帧率 " + decimal(request.fps.value_or(0)) + " 不可用");
    int frames = file.frameCount();
    if (request.convertFps) {
        clip.pictures = picturesAtRate(file.timeline(), rate);
        if (clip.pictures.empty())
            throw SourceError("按帧率 " + decimal(request.fps.value_or(0)) + " 换算出的帧数太多");
        frames = static_cast<int>(clip.pictures.size());
    }
    if (request.frameCount > 0)
        frames = request.frameCount; // past the file's end, its last picture stands
    info.width = file.width();
    info.height = file.height();
    info.pixel_type = avsPixelType(file.format());
    info.fps_numerator = static_cast<unsigned>(rate.num);
    info.fps_denominator = static_cast<unsigned>(rate.den);
    info.num_frames = frames;
}

void setSound(const FfmsFile& file, AVS_VideoInfo& info)
{
    info.audio_samples_per_second = file.sampleRate();
    info.sample_type = avsSampleType(file.sampleFormat());
    info.nchannels = file.channels();
    info.num_audio_samples = file.sampleCount();
}

} // namespace

AVS_Value openSourceClip(AVS_ScriptEnvironment* env, const char* function, const std::string& path,
                         const ClipRequest& request)
{
    auto clip = std::make_unique<SourceClip>();
    clip->name = std::string(function) + ": \"" + path + "\"";
    AVS_VideoInfo info{};
    try {
        if (request.fps && !(*request.fps > 0))
            throw SourceError("fps 必须大于 0，给出的是 " + decimal(*request.fps));
        clip->file = std::make_unique<FfmsFile>(path, request.source);
        if (clip->file->hasVideo())
            setPictures(*clip, info, request);
        if (clip->file->hasAudio())
            setSound(*clip->file, info);
        if (!clip->file->hasVideo() && !clip->file->hasAudio())
            throw SourceError(request.source.video ? "文件里没有视频" : "文件里没有音频");
    } catch (const std::exception& error) {
        // SourceError, or out of memory: nothing is thrown past AviSynth's C interface.
        return errorValue(savedText(env, clip->name + "：" + error.what()));
    }

    return sourceClipValue(
        env, info, {getFrame, getParity, getAudio, setCacheHints, freeFilter, clip.release()});
}

} // namespace morvane::plugins
