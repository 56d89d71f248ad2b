#include "plugins/host.h"
#include "plugins/plugin.h"
#include "plugins/values.h"

#include <cstdio>
#include <string>

// The one export of every LP plug-in. Built into each plug-in's shared object (morvane_add_plugin
// links this layer's objects in), so each plug-in has its own table and its own description.
extern "C" __attribute__((visibility("default"))) const char* AVSC_CC
avisynth_c_plugin_init(AVS_ScriptEnvironment* env)
{
    // The code that called us: LoadPlugin, inside the AviSynth library that loads the plug-in.
    const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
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
