#pragma once

// What an LP plug-in is made of, and how its functions reach AviSynth's script language.
//
// A plug-in is one shared object, built by morvane_add_plugin (plugins/CMakeLists.txt) from its
// own sources and this layer's entry point (plugins/entry.cpp). The entry point, the one symbol
// the object exports, is avisynth_c_plugin_init, which LoadPlugin calls. It finds AviSynth's
// functions (plugins/host.h) and then registers, with avs_add_function, every function of the
// plug-in's description, in order. A plug-in therefore writes no entry point of its own: it
// defines thisPlugin() once, returning a description that lives as long as the program, e.g.
//
//     namespace morvane::plugins {
//     namespace {
//     AVS_Value AVSC_CC applyUnDot(AVS_ScriptEnvironment* env, AVS_Value args, void*);
//     constexpr ScriptFunction functions[] = {{"UnDot", "c", applyUnDot}};
//     constexpr PluginDescription description{"UnDot", "UnDot: ...", functions};
//     } // namespace
//     const PluginDescription& thisPlugin() { return description; }
//     } // namespace morvane::plugins
//
// Names are case-insensitive in AviSynth's script language, as everywhere in it: "UnDot"
// registered answers "undot()". Parameter strings are AviSynth's own ("c" a clip, "[fps]f" a
// named float, "s+" one or more strings, ...). An apply function reads its arguments and makes
// its result with plugins/values.h; its filters reach AviSynth through avs() (plugins/host.h).
//
// Our plug-ins export avisynth_c_plugin_init only, not the later avisynth_c_plugin_init2, so
// AviSynth+ takes them for plug-ins of the classic C interface: it hands them 64-bit numbers
// converted to int and float, and everything the layer calls exists since classic AviSynth 2.6.

#include "avsapi/avisynth_c.h"

#include <span>

namespace morvane::plugins {

struct ScriptFunction
{
    const char* name;
    const char* params;
    AVS_ApplyFunc apply;
    void* userData = nullptr; // handed to `apply` as its last argument
};

struct PluginDescription
{
    const char* name;        // the file's name without ".dll", as in the messages about it
    const char* description; // what avisynth_c_plugin_init returns
    std::span<const ScriptFunction> functions; // none is allowed: the file loads, adds nothing
};

// Defined by each plug-in, once.
const PluginDescription& thisPlugin();

// The entry point's work: finds AviSynth's functions in the library at `caller` and registers
// the plug-in's functions with `env`. When AviSynth's functions cannot all be found, each of the
// plug-in's names is registered still, where that much is possible, as a function that fails
// with a message naming the plug-in and the missing export, so that a script using it says why
// rather than that no such function exists. Returns the text for LoadPlugin.
const char* loadPlugin(AVS_ScriptEnvironment* env, const void* caller);
// Keeps the plug-in's file loaded once it has been, whoever unloads it.
void stayLoaded();

} // namespace morvane::plugins
