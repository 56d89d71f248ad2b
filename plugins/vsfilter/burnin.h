#pragma once

#include "avsapi/avisynth_c.h"
#include "plugins/vsfilter/subtitles.h"

#include <QString>
#include <functional>
#include <memory>

namespace morvane::plugins::vsfilter {

// Makes the subtitles for a clip of the given video, or null with the message in `error`.
using LoadSubtitles = std::function<std::unique_ptr<morvane::vsfilter::Subtitles>(
    const AVS_VideoInfo& video, QString& error)>;

// The filter that burns subtitles into the frames of `clip`, the first argument of the script
// function `function`; or the error value that says why not.
AVS_Value burnIn(AVS_ScriptEnvironment* env, AVS_Value clip, const char* function,
                 const LoadSubtitles& load);

} // namespace morvane::plugins::vsfilter
