#include "plugins/dgdecode/mpeg2clip.h"
#include "plugins/dgdecode/sourceclip.h"
#include "plugins/host.h"
#include "plugins/plugin.h"
#include "plugins/values.h"

#include <algorithm>
#include <string>
#include <vector>

// LP/DGDecode.dll: the generated script's line 5 loads it, and its line 8 opens the video with
// one of three functions. AviSynth+ on Linux and macOS has neither DirectShowSource nor
// AVISource, so both are here, on FFMS2, and MPEG2Source for DVD projects (.d2v) on libavcodec.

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

// MPEG2Source's arguments, by the names Windows scripts use. Those that change the picture
// take effect or, where this build lacks what they switch on, are accepted at their default
// value and refused with a message for any other: cpu and cpu2 (deblocking and deringing),
// idct (the choice of inverse DCT, which moves values by a step here and there), showQ, fastMC,
// info (text and hints over the picture) and upConv (4:2:2 or RGB out). iPP, moderate_h and
// moderate_v tune the post-processing only, and i420 and iCC the layout and the up-conversion:
// with these defaults they change nothing, so any value is taken.
constexpr const char* mpeg2Params = "[d2v]s[cpu]i[idct]i[iPP]b[moderate_h]i[moderate_v]i"
                                    "[showQ]b[fastMC]b[cpu2]s[info]i[upConv]i[i420]b[iCC]b";
enum Mpeg2Arg {
    mpD2v,
    mpCpu,
    mpIdct,
    mpIpp,
    mpModerateH,
    mpModerateV,
    mpShowQ,
    mpFastMc,
    mpCpu2,
    mpInfo,
    mpUpConv
};

// The first argument set to what this build does not have, with its value; empty when none is.
std::string unsupportedArgument(AVS_Value args)
{
    const auto nonZero = [&](int index, const char* name) -> std::string {
        const int value = asInt(argument(args, index), 0);
        return value != 0 ? std::string(name) + "=" + std::to_string(value) : std::string();
    };
    const auto isTrue = [&](int index, const char* name) -> std::string {
        return asBool(argument(args, index), false) ? std::string(name) + "=true" : std::string();
    };
    for (const std::string& set :
         {nonZero(mpCpu, "cpu"), nonZero(mpIdct, "idct"), isTrue(mpShowQ, "showQ"),
          isTrue(mpFastMc, "fastMC"), nonZero(mpInfo, "info"), nonZero(mpUpConv, "upConv")}) {
        if (!set.empty())
            return set;
    }
    // cpu2 switches each filter on with an "o"; "x" leaves it off.
    const std::string cpu2 = asString(argument(args, mpCpu2), "");
    if (cpu2.find_first_not_of("xX") != std::string::npos)
        return "cpu2=\"" + cpu2 + "\"";
    return {};
}

AVS_Value openMpeg2Source(AVS_ScriptEnvironment* env, AVS_Value args)
{
    const std::string project = asString(argument(args, mpD2v), "");
    if (project.empty())
        return errorValue("MPEG2Source: 没有给出工程文件（d2v）");
    const std::string unsupported = unsupportedArgument(args);
    if (!unsupported.empty())
        return errorValue(savedText(
            env, "MPEG2Source: \"" + project + "\"：" + unsupported +
                     " 在本程序里没有（后处理、iDCT 选择、信息叠加和色彩上转换都只接受默认值）；"
                     "请去掉这个参数"));
    return openMpeg2Clip(env, project);
}

AVS_Value AVSC_CC mpeg2Source(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    try {
        return openMpeg2Source(env, args);
    } catch (...) { // out of memory for a message: nothing is thrown into AviSynth
        return errorValue("MPEG2Source: 内存不足");
    }
}

constexpr ScriptFunction functions[] = {
    {"DirectShowSource", directShowParams, directShowSource},
    {"AVISource", aviParams, aviSource},
    {"MPEG2Source", mpeg2Params, mpeg2Source},
};

constexpr PluginDescription description{
    "DGDecode", "DGDecode (Morvane): DirectShowSource, AVISource and MPEG2Source", functions};

} // namespace

const PluginDescription& thisPlugin()
{
    return description;
}

} // namespace morvane::plugins
