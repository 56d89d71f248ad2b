#include "plugins/host.h"

#include <cstring>
#include <dlfcn.h>

// How a plug-in reaches AviSynth's functions.
//
// AviSynth+ on Linux and macOS loads a C plug-in with dlopen(path, RTLD_LAZY): the plug-in's own
// undefined symbols would resolve only against the program, the libraries it was linked with and
// those loaded with RTLD_GLOBAL. The preview loads AviSynth with QLibrary, which does not make its
// symbols global, and the plug-ins are built without AviSynth, so they cannot name it as a
// dependency. So a plug-in looks AviSynth's exports up itself, once, in its entry point:
//
// 1. The library that is calling the entry point is the one that loaded the plug-in (LoadPlugin
//    calls avisynth_c_plugin_init from its own code). dladdr on the entry point's return address
//    names that library's file; dlopen of that name with RTLD_NOLOAD gives a handle to the copy
//    already in memory, without loading anything, and dlsym finds the exports in it. This finds
//    exactly the AviSynth that loads us, whatever its file name, wherever it lies, and however it
//    was loaded, even with two AviSynths in one process.
// 2. Failing that (an AviSynth linked statically into its program, say), the process's global
//    symbols, where a host that loads AviSynth with RTLD_GLOBAL or links it has put them.
//
// Weighed against the alternatives:
// - The preview loading AviSynth with RTLD_GLOBAL (QLibrary::ExportExternalSymbolsHint) would
//   make plain undefined symbols resolve, but only in hosts that do the same, and it would put
//   all of libavisynth's exports (over 5,500 in AviSynth+ 3.7, among them some 470 instances of
//   the C++ standard library's templates) in the global scope of the preview process, where every
//   library loaded later (Qt's plug-ins, the sound system's) would bind to them first.
// - Linking libavisynth would need AviSynth at build time, and would bind by its versioned file
//   name (libavisynth.so.12 and the like) to whichever copy the loader finds, not necessarily the
//   one AVISYNTH_LIBRARY made the preview load.
// - Searching every loaded object (dl_iterate_phdr) for one that exports the names finds some
//   AviSynth, not necessarily the caller, and exists on Linux only.

namespace morvane::plugins {
namespace {

AvsHost theHost;

template <typename Function>
bool resolveOne(void* handle, const char* name, Function& slot, const char** missing)
{
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    if (!slot && !*missing)
        *missing = name;
    return slot != nullptr;
}

bool resolveAll(void* handle, AvsHost& host, const char** missing)
{
    *missing = nullptr;
    resolveOne(handle, "avs_add_function", host.addFunction, missing);
    resolveOne(handle, "avs_function_exists", host.functionExists, missing);
    resolveOne(handle, "avs_invoke", host.invoke, missing);
    resolveOne(handle, "avs_get_error", host.getError, missing);
    resolveOne(handle, "avs_check_version", host.checkVersion, missing);
    resolveOne(handle, "avs_get_cpu_flags", host.getCpuFlags, missing);
    resolveOne(handle, "avs_save_string", host.saveString, missing);
    resolveOne(handle, "avs_get_var", host.getVar, missing);
    resolveOne(handle, "avs_set_var", host.setVar, missing);
    resolveOne(handle, "avs_set_global_var", host.setGlobalVar, missing);
    resolveOne(handle, "avs_at_exit", host.atExit, missing);
    resolveOne(handle, "avs_set_to_clip", host.setToClip, missing);
    resolveOne(handle, "avs_copy_value", host.copyValue, missing);
    resolveOne(handle, "avs_release_value", host.releaseValue, missing);
    resolveOne(handle, "avs_new_c_filter", host.newCFilter, missing);
    resolveOne(handle, "avs_take_clip", host.takeClip, missing);
    resolveOne(handle, "avs_copy_clip", host.copyClip, missing);
    resolveOne(handle, "avs_release_clip", host.releaseClip, missing);
    resolveOne(handle, "avs_clip_get_error", host.clipGetError, missing);
    resolveOne(handle, "avs_get_video_info", host.getVideoInfo, missing);
    resolveOne(handle, "avs_get_frame", host.getFrame, missing);
    resolveOne(handle, "avs_get_parity", host.getParity, missing);
    resolveOne(handle, "avs_get_audio", host.getAudio, missing);
    resolveOne(handle, "avs_set_cache_hints", host.setCacheHints, missing);
    resolveOne(handle, "avs_new_video_frame_a", host.newVideoFrameA, missing);
    resolveOne(handle, "avs_copy_video_frame", host.copyVideoFrame, missing);
    resolveOne(handle, "avs_release_video_frame", host.releaseVideoFrame, missing);
    resolveOne(handle, "avs_is_writable", host.isWritable, missing);
    resolveOne(handle, "avs_make_writable", host.makeWritable, missing);
    resolveOne(handle, "avs_get_pitch_p", host.getPitch, missing);
    resolveOne(handle, "avs_get_row_size_p", host.getRowSize, missing);
    resolveOne(handle, "avs_get_height_p", host.getHeight, missing);
    resolveOne(handle, "avs_get_read_ptr_p", host.getReadPtr, missing);
    resolveOne(handle, "avs_get_write_ptr_p", host.getWritePtr, missing);
    resolveOne(handle, "avs_bit_blt", host.bitBlt, missing);
    host.copyFrameProps =
        reinterpret_cast<avs_copy_frame_props_func>(dlsym(handle, "avs_copy_frame_props"));
    return *missing == nullptr;
}

// A handle to the already loaded object that holds `address`, or null.
void* loadedObjectAt(const void* address)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    return dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
}

} // namespace

const AvsHost& avs()
{
    return theHost;
}

bool findHost(const void* caller, AvsHost* host, const char** missing)
{
    // The handle is closed again at once: the library that loaded the plug-in outlives it (it
    // unloads the plug-in before it can go itself), so the addresses stay good without holding
    // a reference of our own.
    if (void* handle = loadedObjectAt(caller)) {
        const bool found = resolveAll(handle, *host, missing);
        dlclose(handle);
        if (found)
            return true;
    }
    *host = {};
    return resolveAll(RTLD_DEFAULT, *host, missing);
}

void useHost(const AvsHost& host)
{
    if (std::memcmp(&theHost, &host, sizeof host) != 0)
        theHost = host;
}

} // namespace morvane::plugins
