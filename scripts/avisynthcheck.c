/* Checks a freshly built AviSynth+ (scripts/avisynthplus.sh): the library at argv[1] opens through
 * its C interface and autoloads its own plug-ins. SSRC belongs to the Shibatch plug-in and is
 * reached with no LoadPlugin; ColorBars' sound is 48 kHz, so a 44.1 kHz clip proves it ran.
 *
 * The library is opened at run time with RTLD_LOCAL, as the preview opens it. Each plug-in keeps
 * the interface table in a global of its own named AVS_linkage, and the library exports a
 * read-only one of the same name: with the library in the global scope (linked in, or opened
 * with RTLD_GLOBAL) the plug-in's store binds to the library's and crashes. */
#include "avisynth_c.h"

#include <dlfcn.h>
#include <stdio.h>

#define RESOLVE(name) __typeof__(&name) p_##name = (__typeof__(&name))dlsym(library, #name)

int main(int argc, char** argv)
{
    void* library = argc > 1 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : NULL;
    if (!library) {
        fprintf(stderr, "%s\n", argc > 1 ? dlerror() : "usage: avisynthcheck LIBRARY");
        return 1;
    }
    RESOLVE(avs_create_script_environment);
    RESOLVE(avs_delete_script_environment);
    RESOLVE(avs_invoke);
    RESOLVE(avs_take_clip);
    RESOLVE(avs_get_video_info);
    RESOLVE(avs_release_clip);
    RESOLVE(avs_release_value);

    AVS_ScriptEnvironment* env = p_avs_create_script_environment(6);
    if (!env) {
        fputs("AviSynth gave no script environment\n", stderr);
        return 1;
    }
    AVS_Value script = avs_new_value_string("ColorBars().SSRC(44100)");
    AVS_Value result = p_avs_invoke(env, "Eval", script, NULL);
    if (!avs_is_clip(result)) {
        fprintf(stderr, "%s\n", avs_is_error(result) ? avs_as_error(result) : "no clip");
        return 1;
    }
    AVS_Clip* clip = p_avs_take_clip(result, env);
    const int rate = p_avs_get_video_info(clip)->audio_samples_per_second;
    p_avs_release_clip(clip);
    p_avs_release_value(result);
    p_avs_delete_script_environment(env);
    if (rate != 44100) {
        fprintf(stderr, "SSRC(44100) gave %d Hz\n", rate);
        return 1;
    }
    return 0;
}
