#include "plugins/plugin.h"

// LP/VSFilter.dll: the generated script's line 3 loads it for TextSub and VobSub, which come in
// their own issue. Until then it registers nothing: the file loads, and a TextSub line fails
// with AviSynth's own "There is no function named 'TextSub'".

namespace morvane::plugins {
namespace {

constexpr PluginDescription description{
    "VSFilter", "VSFilter (Morvane): TextSub and VobSub are not here yet", {}};

} // namespace

const PluginDescription& thisPlugin()
{
    return description;
}

} // namespace morvane::plugins
