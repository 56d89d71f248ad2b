/*
 * Reads script arguments as numbers, with a fallback for any other type, and turns new clips into
 * result values. clipValue hands the caller's clip reference over to the value. sourceClipValue
 * makes a filter with no child, copies the caller's video info and callbacks into it, then wraps
 * it the same way. savedText keeps text with the environment.
 */
#include "plugins/values.h"

#include "plugins/host.h"

namespace morvane::plugins {

int asInt(AVS_Value value, int otherwise)
{
    switch (value.type) {
    case avsTypeInt:
        return value.d.integer;
#if UINTPTR_MAX > 0xffffffffu
    // The long and double cases exist only where pointers are wider than 32 bits; a long is
    // narrowed to int by a plain cast.
    case avsTypeLong:
        return static_cast<int>(value.d.longlong);
#endif
    default:
        return otherwise;
    }
}

double asFloat(AVS_Value value, double otherwise)
{
    switch (value.type) {
    case avsTypeFloat:
        return value.d.floating_pt;
    case avsTypeInt:
        return value.d.integer;
#if UINTPTR_MAX > 0xffffffffu
    case avsTypeLong:
        return static_cast<double>(value.d.longlong);
    case avsTypeDouble:
        return value.d.double_pt;
#endif
    default:
        return otherwise;
    }
}

AVS_Value clipValue(AVS_Clip* clip)
{
    AVS_Value value{avsTypeVoid, 0, {}};
    // The value takes the clip before the caller's reference is released, so the clip is never
    // left without one.
    avs().setToClip(&value, clip);
    avs().releaseClip(clip);
    return value;
}

AVS_Value sourceClipValue(AVS_ScriptEnvironment* env, const AVS_VideoInfo& info,
                          const FilterCallbacks& callbacks)
{
    AVS_FilterInfo* filter = nullptr;
    const AVS_Value none{avsTypeVoid, 0, {}};
    // An empty value and 0 give a filter with no child; the call fills `filter`, which is written
    // through below.
    AVS_Clip* clip = avs().newCFilter(env, &filter, none, 0);
    filter->vi = info;
    filter->get_frame = callbacks.getFrame;
    filter->get_parity = callbacks.getParity;
    filter->get_audio = callbacks.getAudio;
    filter->set_cache_hints = callbacks.setCacheHints;
    filter->free_filter = callbacks.freeFilter;
    filter->user_data = callbacks.userData;
    return clipValue(clip);
}

const char* savedText(AVS_ScriptEnvironment* env, std::string_view text)
{
    // The length is passed along because a string_view's data need not end in NUL.
    return avs().saveString(env, text.data(), static_cast<int>(text.size()));
}

} // namespace morvane::plugins
