/*
 * Loads AviSynth+ with dlopen and gathers its C entry points into an Engine, which every other
 * call here goes through. openScript evaluates script text in an environment of its own and
 * returns the clip with its frame count; close must follow it to release both. The clocks read
 * process CPU time, monotonic wall time, and a child program's CPU time after running it to its
 * end. Every failure goes through die, which ends the program.
 */
#include "bench/sources/sourcebenchsupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

// Passed to posix_spawnp so that the child sees this process's environment.
extern char** environ;

namespace morvane::bench {

namespace {

// Looks up `name` and casts it to the function pointer type F; a missing symbol ends the program,
// naming it.
template <typename F> F find(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol)
        die(std::string("AviSynth lacks ") + name);
    return reinterpret_cast<F>(symbol);
}

} // namespace

void die(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
}

Engine loadEngine(const char* path)
{
    // RTLD_NOW resolves every symbol here rather than partway through a run, and RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded later.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        die(dlerror());
    return {find<avs_create_script_environment_func>(library, "avs_create_script_environment"),
            find<avs_delete_script_environment_func>(library, "avs_delete_script_environment"),
            find<avs_invoke_func>(library, "avs_invoke"),
            find<avs_take_clip_func>(library, "avs_take_clip"),
            find<avs_release_clip_func>(library, "avs_release_clip"),
            find<avs_release_value_func>(library, "avs_release_value"),
            find<avs_get_video_info_func>(library, "avs_get_video_info"),
            find<avs_get_frame_func>(library, "avs_get_frame"),
            find<avs_release_video_frame_func>(library, "avs_release_video_frame"),
            find<avs_clip_get_error_func>(library, "avs_clip_get_error")};
}

Opened openScript(const Engine& avs, const std::string& script)
{
    // A fresh environment per open, deleted in close, so no frame cache carries over from one open
    // to the next.
    AVS_ScriptEnvironment* env = avs.create(avsInterfaceVersion);
    AVS_Value text{avsTypeString, 0, {}};
    text.d.string = script.c_str();
    const AVS_Value value = avs.invoke(env, "Eval", text, nullptr);
    if (value.type != avsTypeClip)
        die(std::string("the script failed: ") +
            (value.type == avsTypeError ? value.d.string : "no clip"));
    // The clip taken holds its own reference, so the value can be released straight after.
    AVS_Clip* clip = avs.takeClip(value, env);
    avs.releaseValue(value);
    return {env, clip, avs.videoInfo(clip)->num_frames};
}

void close(const Engine& avs, const Opened& opened)
{
    // The clip goes before the environment it came from.
    avs.releaseClip(opened.clip);
    avs.destroy(opened.env);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Takes its values by copy, so sorting leaves the caller's order alone; for an even count it gives
// the upper middle, e.g. index 2 of 4.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double childCpuSeconds(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        die(argv[0] + " did not start");
    int status = 0;
    rusage usage{};
    // Blocks until the child ends and fills `usage` with the CPU time of all its threads.
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(argv[0] + " failed");
    // Seconds and microseconds are summed apart: 1 s 600000 µs user plus 0 s 500000 µs system
    // gives 1 + 1.1 = 2.1 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace morvane::bench
