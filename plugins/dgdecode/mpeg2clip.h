#pragma once

// A DVD project (.d2v) opened as an AviSynth clip: its frames as the project's field operation
// makes them from the decoded pictures, at the project's rate and size (less its clipping).

#include "avsapi/avisynth_c.h"

#include <string>

namespace morvane::plugins {

// The clip, or an error value whose message names MPEG2Source, the project and what is wrong.
AVS_Value openMpeg2Clip(AVS_ScriptEnvironment* env, const std::string& path);

} // namespace morvane::plugins
