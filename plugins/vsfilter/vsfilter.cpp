#include "plugins/plugin.h"
#include "plugins/values.h"
#include "plugins/vsfilter/burnin.h"
#include "plugins/vsfilter/loadsubtitles.h"

// LP/VSFilter.dll: the subtitles of the generated script's lines 12 to 15 (TextSub for text
// files, VobSub for DVD picture subtitles), burnt into the clip's frames.

namespace morvane::plugins {
namespace {

QString pathOf(AVS_Value value)
{
    return QString::fromUtf8(asString(value, ""));
}

// TextSub(clip, string file, int charset, float fps)
AVS_Value AVSC_CC applyTextSub(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    const QString path = pathOf(argument(args, 1));
    const int charset = asInt(argument(args, 2), 1);
    const double fps = asFloat(argument(args, 3), 0);
    return vsfilter::burnIn(
        env, argument(args, 0), "TextSub", [&](const AVS_VideoInfo& video, QString& error) {
            const double clipFps =
                video.fps_denominator ? double(video.fps_numerator) / video.fps_denominator : 0;
            return morvane::vsfilter::loadTextSub(path, charset, fps > 0 ? fps : clipFps,
                                                  video.width, video.height, error);
        });
}

// VobSub(clip, string file)
AVS_Value AVSC_CC applyVobSub(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    const QString path = pathOf(argument(args, 1));
    return vsfilter::burnIn(
        env, argument(args, 0), "VobSub", [&](const AVS_VideoInfo& video, QString& error) {
            return morvane::vsfilter::loadVobSub(path, video.width, video.height, error);
        });
}

constexpr ScriptFunction functions[] = {
    {"TextSub", "cs[charset]i[fps]f", applyTextSub},
    {"VobSub", "cs", applyVobSub},
};

constexpr PluginDescription description{"VSFilter", "VSFilter (Morvane): TextSub and VobSub",
                                        functions};

} // namespace

const PluginDescription& thisPlugin()
{
    return description;
}

} // namespace morvane::plugins
