#pragma once

// Reading a script function's arguments and making its result (C interface reference, AVS_Value
// and the inline helpers of avisynth_c.h, written anew over our declarations).

#include "avsapi/avisynth_c.h"

#include <string_view>

namespace morvane::plugins {

// Argument `index` of an apply function's `args`, in the order of its parameter string; a value
// of type avsTypeVoid for an optional argument the script left out.
inline AVS_Value argument(AVS_Value args, int index)
{
    if (args.type == avsTypeArray)
        return index < args.array_size ? args.d.array[index] : AVS_Value{avsTypeVoid, 0, {}};
    return index == 0 ? args : AVS_Value{avsTypeVoid, 0, {}};
}

inline bool isDefined(AVS_Value value)
{
    return value.type != avsTypeVoid;
}

// The value as the script gave it, or `otherwise` when it was left out. The parameter string has
// checked the type already; an int is a float too, as in AviSynth.
inline bool asBool(AVS_Value value, bool otherwise)
{
    return value.type == avsTypeBool ? value.d.boolean != 0 : otherwise;
}
int asInt(AVS_Value value, int otherwise);
double asFloat(AVS_Value value, double otherwise);
inline const char* asString(AVS_Value value, const char* otherwise)
{
    return value.type == avsTypeString ? value.d.string : otherwise;
}

// The result for a new clip: the value takes its own reference and `clip` is released.
AVS_Value clipValue(AVS_Clip* clip);

// What a filter of ours does in AviSynth's place: its callbacks, as in AVS_FilterInfo, and the
// data they all find in user_data, which freeFilter lets go of.
struct FilterCallbacks
{
    AVS_VideoFrame*(AVSC_CC* getFrame)(AVS_FilterInfo*, int n);
    int(AVSC_CC* getParity)(AVS_FilterInfo*, int n);
    int(AVSC_CC* getAudio)(AVS_FilterInfo*, void* buf, int64_t start, int64_t count);
    int(AVSC_CC* setCacheHints)(AVS_FilterInfo*, int cachehints, int frameRange);
    void(AVSC_CC* freeFilter)(AVS_FilterInfo*);
    void* userData;
};

// The result for a new clip with no clip under it, a source: `info` says what it gives.
AVS_Value sourceClipValue(AVS_ScriptEnvironment* env, const AVS_VideoInfo& info,
                          const FilterCallbacks& callbacks);

// An error result. The text must outlive the call: a literal, or one kept by savedText.
inline AVS_Value errorValue(const char* message)
{
    AVS_Value value{avsTypeError, 0, {}};
    value.d.string = message;
    return value;
}

// `text` kept by AviSynth for as long as the environment lives (avs_save_string), for messages
// made at run time: errorValue(savedText(env, "UnDot: " + why)).
const char* savedText(AVS_ScriptEnvironment* env, std::string_view text);

} // namespace morvane::plugins
