#include "plugins/dgdecode/sourceclip.h"
#include "plugins/host.h"
#include "plugins/plugin.h"
#include "plugins/values.h"

#include <algorithm>
#include <string>
#include <vector>

// LP/DGDecode.dll: the generated script's line 5 loads it, and its line 8 opens the video with
// one of three functions. AviSynth+ on Linux and macOS has neither DirectShowSource nor
// AVISource, so both are here, on FFMS2; MPEG2Source, for DVD projects, is not yet.

namespace morvane::plugins {
namespace {

// Windows' DirectShowSource, every argument of it. Those that steer DirectShow itself (seek,
// seekzero, timeout, logfile, logmask) and utf8 (a path here is the file system's bytes
// already) are taken and have no effect.
constexpr const char* directShowParams = "s[fps]f[seek]b[audio]b[video]b[convertfps]b[seekzero]b"
                                         "[timeout]i[pixel_type]s[framecount]i[logfile]s"
                                         "[logmask]i[utf8]b";
enum DirectShowArg {
    dsFile,
    dsFps,
    dsSeek,
    dsAudio,
    dsVideo,
    dsConvertFps,
    dsSeekZero,
    dsTimeout,
    dsPixelType,
    dsFrameCount
};

AVS_Value AVSC_CC directShowSource(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    ClipRequest request;
    request.source.audio = asBool(argument(args, dsAudio), true);
    request.source.video = asBool(argument(args, dsVideo), true);
    request.source.pixelType = asString(argument(args, dsPixelType), "");
    if (isDefined(argument(args, dsFps)))
        request.fps = asFloat(argument(args, dsFps), 0);
    request.convertFps = asBool(argument(args, dsConvertFps), false);
    request.frameCount = asInt(argument(args, dsFrameCount), 0);
    if (!request.source.audio && !request.source.video)
        return errorValue("DirectShowSource: audio 和 video 不能都是 false");
    return openSourceClip(env, "DirectShowSource", asString(argument(args, dsFile), ""), request);
}

// AVISource's own arguments; fourCC (a decoder forced by its code), vtrack and atrack, and utf8
// are taken and have no effect: the file's first video and sound are opened.
constexpr const char* aviParams = "s+[audio]b[pixel_type]s[fourCC]s[vtrack]i[atrack]i[utf8]b";
enum AviArg { aviFiles, aviAudio, aviPixelType };

// Clips of the same kind one after the other, as AviSynth joins AVISource's files.
AVS_Value joined(AVS_ScriptEnvironment* env, const std::vector<AVS_Value>& clips)
{
    AVS_Value list{avsTypeArray, static_cast<short>(clips.size()), {}};
    list.d.array = clips.data();
    return avs().invoke(env, "UnalignedSplice", list, nullptr);
}

AVS_Value AVSC_CC aviSource(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    ClipRequest request;
    request.source.audio = asBool(argument(args, aviAudio), true);
    request.source.pixelType = asString(argument(args, aviPixelType), "");
    const AVS_Value files = argument(args, aviFiles);
    std::vector<AVS_Value> clips;
    for (int i = 0; i < std::max<int>(1, files.array_size); ++i) {
        const AVS_Value file = files.type == avsTypeArray ? files.d.array[i] : files;
        AVS_Value clip = openSourceClip(env, "AVISource", asString(file, ""), request);
        if (clip.type == avsTypeError) {
            for (const AVS_Value& opened : clips)
                avs().releaseValue(opened);
            return clip;
        }
        clips.push_back(clip);
    }
    if (clips.size() == 1)
        return clips.front();
    const AVS_Value result = joined(env, clips);
    for (const AVS_Value& opened : clips)
        avs().releaseValue(opened);
    return result;
}

// DGDecode's MPEG2Source, every argument, so that any call of it gets the one message.
constexpr const char* mpeg2Params = "[d2v]s[cpu]i[idct]i[iPP]b[moderate_h]i[moderate_v]i"
                                    "[showQ]b[fastMC]b[cpu2]s[info]i[upConv]i[i420]b[iCC]b";

AVS_Value AVSC_CC mpeg2Source(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    const std::string project = asString(argument(args, 0), "");
    return errorValue(savedText(
        env, "MPEG2Source: \"" + project +
                 "\"：本程序在 Linux 上还没有读取 DVD 工程文件（.d2v）的 MPEG-2 解码部分，"
                 "暂时无法打开。可以改用 DirectShowSource 直接打开 .VOB 或 .mpg 文件。"));
}

constexpr ScriptFunction functions[] = {
    {"DirectShowSource", directShowParams, directShowSource},
    {"AVISource", aviParams, aviSource},
    {"MPEG2Source", mpeg2Params, mpeg2Source},
};

constexpr PluginDescription description{
    "DGDecode", "DGDecode (Morvane): DirectShowSource and AVISource on FFMS2", functions};

} // namespace

const PluginDescription& thisPlugin()
{
    return description;
}

} // namespace morvane::plugins
