#include "plugins/host.h"
#include "plugins/plugin.h"
#include "plugins/values.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

// The one export of every LP plug-in. Built into each plug-in's shared object (morvane_add_plugin
// links this layer's objects in), so each plug-in has its own table and its own description.
extern "C" __attribute__((visibility("default"))) const char* AVSC_CC
avisynth_c_plugin_init(AVS_ScriptEnvironment* env)
{
    // The code that called us: LoadPlugin, inside the AviSynth library that loads the plug-in.
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
    morvane::plugins::stayLoaded();
    return morvane::plugins::loadPlugin(env, caller);
}

namespace morvane::plugins {
namespace {

// Why the plug-in cannot work, for every call of one of its functions.
std::string& failure()
{
    static std::string text;
    return text;
}

AVS_Value AVSC_CC fail(AVS_ScriptEnvironment*, AVS_Value, void*)
{
    return errorValue(failure().c_str());
}

} // namespace

// AviSynth unloads a plug-in with the script's environment, and the preview opens a new one at
// every reload. The libraries a plug-in brings in (fontconfig through libass, FFmpeg, FFMS2) keep
// caches and exit handlers in their own globals: unloaded, they would set those up anew at every
// reload, leaving the old ones behind, and an exit handler could outlive its code. A reference of
// our own, taken with RTLD_NODELETE, keeps the file and what it needs mapped until the process
// ends.
void stayLoaded()
{
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&avisynth_c_plugin_init), &self) && self.dli_fname)
        dlopen(self.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

const char* loadPlugin(AVS_ScriptEnvironment* env, const void* caller)
{
    const PluginDescription& plugin = thisPlugin();
    AvsHost host;
    const char* missing = nullptr;
    if (findHost(caller, &host, &missing)) {
        useHost(host);
        for (const ScriptFunction& function : plugin.functions)
            host.addFunction(env, function.name, function.params, function.apply,
                             function.userData);
        return plugin.description;
    }
    failure() = std::string(plugin.name) + ".dll: the AviSynth library that loaded it lacks " +
                missing + ", which the plug-in needs";
    if (host.addFunction) {
        for (const ScriptFunction& function : plugin.functions)
            host.addFunction(env, function.name, function.params, fail, nullptr);
    } else {
        std::fprintf(stderr, "%s\n", failure().c_str());
    }
    return failure().c_str();
}

} // namespace morvane::plugins
