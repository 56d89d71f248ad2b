#pragma once

// The AviSynth functions a plug-in calls, as a table of pointers into the library that loaded the
// plug-in. The entry point (plugins/entry.cpp) fills it before it registers anything, so every
// script function and filter callback of a plug-in may use it.
//
// Why a table and not plain calls: a plug-in is built without AviSynth (no header, no library of
// it at build time), and the library that loads it need not have put its symbols where the system
// loader would find them for us (the preview loads it with QLibrary, which does not make them
// global). How the library is found: plugins/host.cpp.

#include "avsapi/avisynth_c.h"

namespace morvane::plugins {

struct AvsHost
{
    // Script functions and the environment.
    avs_add_function_func addFunction = nullptr;
    avs_function_exists_func functionExists = nullptr;
    avs_invoke_func invoke = nullptr;
    avs_get_error_func getError = nullptr;
    avs_check_version_func checkVersion = nullptr;
    avs_get_cpu_flags_func getCpuFlags = nullptr;
    avs_save_string_func saveString = nullptr;
    avs_get_var_func getVar = nullptr;
    avs_set_var_func setVar = nullptr;
    avs_set_global_var_func setGlobalVar = nullptr;
    avs_at_exit_func atExit = nullptr;
    // Values.
    avs_set_to_clip_func setToClip = nullptr;
    avs_copy_value_func copyValue = nullptr;
    avs_release_value_func releaseValue = nullptr;
    // Clips and filters.
    avs_new_c_filter_func newCFilter = nullptr;
    avs_take_clip_func takeClip = nullptr;
    avs_copy_clip_func copyClip = nullptr;
    avs_release_clip_func releaseClip = nullptr;
    avs_clip_get_error_func clipGetError = nullptr;
    avs_get_video_info_func getVideoInfo = nullptr;
    avs_get_frame_func getFrame = nullptr;
    avs_get_parity_func getParity = nullptr;
    avs_get_audio_func getAudio = nullptr;
    avs_set_cache_hints_func setCacheHints = nullptr;
    // Frames.
    avs_new_video_frame_a_func newVideoFrameA = nullptr;
    avs_copy_video_frame_func copyVideoFrame = nullptr;
    avs_release_video_frame_func releaseVideoFrame = nullptr;
    avs_is_writable_func isWritable = nullptr;
    avs_make_writable_func makeWritable = nullptr;
    avs_get_pitch_p_func getPitch = nullptr;
    avs_get_row_size_p_func getRowSize = nullptr;
    avs_get_height_p_func getHeight = nullptr;
    avs_get_read_ptr_p_func getReadPtr = nullptr;
    avs_get_write_ptr_p_func getWritePtr = nullptr;
    avs_bit_blt_func bitBlt = nullptr;

    // Optional: null where the library lacks it (before interface 8).
    avs_copy_frame_props_func copyFrameProps = nullptr;
};

// The table of the library that loaded this plug-in. Complete whenever a function the plug-in
// registered runs: the entry point registers nothing of the plug-in's own otherwise.
const AvsHost& avs();

// Looks AviSynth's functions up into `host`: in the library that holds the code at `caller` (the
// entry point's return address: the library calling avisynth_c_plugin_init), or, failing that,
// among the symbols the process has made global. False, with `missing` naming the first export
// not found, when any is missing; `host` then holds what was found.
bool findHost(const void* caller, AvsHost* host, const char** missing);

// Makes a complete `host` the table avs() gives. Filled once for all in practice: a later
// LoadPlugin of the same file finds the same functions, and the table is then left untouched,
// so that filters running meanwhile on other threads never see it written.
void useHost(const AvsHost& host);

} // namespace morvane::plugins
