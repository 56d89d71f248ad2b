#pragma once

// A file opened through FFMS2 as an AviSynth source clip: its pictures at the rate a script
// asks for, its sound, and its errors in the function's name.

#include "avsapi/avisynth_c.h"
#include "plugins/dgdecode/ffmsfile.h"

#include <optional>
#include <string>

namespace morvane::plugins {

// What a script asked of a source function, past the file's name.
struct ClipRequest
{
    SourceOptions source;
    std::optional<double> fps; // none: the file's own rate
    bool convertFps = false;   // repeat and drop pictures by their times to reach the rate
    int frameCount = 0;        // 0: as many as the file and the rate give
};

// The clip, or an error value whose message names `function`, the file and what is wrong.
AVS_Value openSourceClip(AVS_ScriptEnvironment* env, const char* function, const std::string& path,
                         const ClipRequest& request);

} // namespace morvane::plugins
