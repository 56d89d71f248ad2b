#pragma once

// What the source plug-ins' benchmarks share: the real AviSynth+ opened by hand as a bare
// program opens it, the one script they time, and the clocks they time it with. A benchmark
// has no one to report a failure to but its user, so every failure here ends the program.

#include "avsapi/avisynth_c.h"

#include <string>
#include <vector>

namespace morvane::bench {

struct Engine
{
    avs_create_script_environment_func create;
    avs_delete_script_environment_func destroy;
    avs_invoke_func invoke;
    avs_take_clip_func takeClip;
    avs_release_clip_func releaseClip;
    avs_release_value_func releaseValue;
    avs_get_video_info_func videoInfo;
    avs_get_frame_func getFrame;
    avs_release_video_frame_func releaseFrame;
    avs_clip_get_error_func clipError;
};

// A script evaluated in an environment of its own.
struct Opened
{
    AVS_ScriptEnvironment* env;
    AVS_Clip* clip;
    int frames;
};

[[noreturn]] void die(const std::string& why);

// AviSynth's library at `path`, loaded apart from anything else in the process.
Engine loadEngine(const char* path);

// `script` evaluated as the preview would import it; ends the program when it gives no clip.
Opened openScript(const Engine& avs, const std::string& script);
void close(const Engine& avs, const Opened& opened);

double processCpuSeconds();
double wallSeconds();
double median(std::vector<double> values);

// The CPU time (user and system, all its threads) of running `argv` to its end; ends the
// program when it cannot start it or it fails.
double childCpuSeconds(const std::vector<std::string>& argv);

} // namespace morvane::bench
