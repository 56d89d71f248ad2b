#pragma once

// Our own declarations of the part of AviSynth's C interface that Morvane uses: the preview as a
// host that opens scripts, the LP plug-ins (plugins/) as code that AviSynth loads and calls. Each
// item was checked against AviSynth+'s published C interface reference (the avisynth_c.h and
// avs/capi.h reference of interface versions 6 to 12); the names are the library's own so that
// the exported symbols resolve, the text is ours. Shared by the preview, the plug-ins and the
// tests' stand-in library, so every side of the boundary sees one layout.
//
// Why a layer of its own (avsapi/, the header-only target morvane_avsapi): the preview and the
// plug-ins both need these declarations and neither may include the other; none of it needs Qt
// or anything of ours, so it sits below both. It holds declarations only: no function bodies
// that call AviSynth, no state. Nothing here links AviSynth: every function is a pointer type,
// resolved at run time by whoever uses it (preview/avslibrary, plugins/host).

#include <cstddef>
#include <cstdint>

// Calling convention of every exported function and callback: __stdcall on 32-bit Windows only,
// the platform's default C convention everywhere else (C interface reference, AVSC_CC). The
// exports themselves carry undecorated names on every platform (the library's export list).
#if defined(_WIN32) && !defined(_WIN64)
#define AVSC_CC __stdcall
#else
#define AVSC_CC
#endif

extern "C" {

// Opaque handles. AVS_VideoFrame's fields are reached only through functions: the reference
// forbids direct access and announces that a later interface hides them.
struct AVS_ScriptEnvironment;
struct AVS_Clip;
struct AVS_VideoFrame;

// C interface reference, "AVS_VideoInfo": laid out like the C++ VideoInfo. image_type was
// appended in interface 6 (2.6); the size has not changed since.
struct AVS_VideoInfo
{
    int width;
    int height; // width 0 means the clip has no video
    unsigned fps_numerator;
    unsigned fps_denominator;
    int num_frames;
    int pixel_type;
    int audio_samples_per_second; // 0 means no audio
    int sample_type;
    int64_t num_audio_samples;
    int nchannels;
    int image_type;
};
static_assert(offsetof(AVS_VideoInfo, num_audio_samples) == 32);
static_assert(sizeof(AVS_VideoInfo) == 48);

// C interface reference, "AVS_Value": a 16-bit type letter, a 16-bit array size, then an 8-byte
// union on 64-bit builds (4 bytes on 32-bit ones, where interface 11 keeps 64-bit numbers behind
// pointers so as not to change the size). Passed and returned by value across the boundary.
struct AVS_Value
{
    short type; // one of the avsType* letters below
    short array_size;
    union {
        void* clip; // reached through avs_take_clip only
        char boolean;
        int integer;
        float floating_pt;
        const char* string; // also the message of an error value
        const AVS_Value* array;
        void* function;
#if UINTPTR_MAX > 0xffffffffu
        int64_t longlong;
        double double_pt;
#else
        int64_t* longlong_ptr;
        double* double_pt_ptr;
#endif
    } d;
};
static_assert(sizeof(AVS_Value) == 4 + sizeof(void*) + (sizeof(void*) == 8 ? 4 : 0));

// Function types, named after the exports they are resolved from.
using avs_create_script_environment_func = AVS_ScriptEnvironment*(AVSC_CC*)(int version);
using avs_delete_script_environment_func = void(AVSC_CC*)(AVS_ScriptEnvironment*);
using avs_get_error_func = const char*(AVSC_CC*)(AVS_ScriptEnvironment*); // 0 when no error
using avs_invoke_func = AVS_Value(AVSC_CC*)(AVS_ScriptEnvironment*, const char* name,
                                            AVS_Value args, const char** arg_names);
using avs_release_value_func = void(AVSC_CC*)(AVS_Value);
using avs_take_clip_func = AVS_Clip*(AVSC_CC*)(AVS_Value, AVS_ScriptEnvironment*);
using avs_release_clip_func = void(AVSC_CC*)(AVS_Clip*);
using avs_clip_get_error_func = const char*(AVSC_CC*)(AVS_Clip*); // 0 when no error
using avs_get_video_info_func = const AVS_VideoInfo*(AVSC_CC*)(AVS_Clip*);
using avs_get_frame_func = AVS_VideoFrame*(AVSC_CC*)(AVS_Clip*, int n);
using avs_release_video_frame_func = void(AVSC_CC*)(AVS_VideoFrame*);
using avs_get_pitch_p_func = int(AVSC_CC*)(const AVS_VideoFrame*, int plane);
using avs_get_read_ptr_p_func = const unsigned char*(AVSC_CC*)(const AVS_VideoFrame*, int plane);
// Fills `buf` with `count` sample frames (every channel of one instant, interleaved) from `start`
// on, counted in sample frames; 0 on success, the clip's error otherwise.
using avs_get_audio_func = int(AVSC_CC*)(AVS_Clip*, void* buf, int64_t start, int64_t count);

// What a plug-in's filter is to the library (C interface reference, "AVS_FilterInfo"). The
// library owns it; avs_new_c_filter hands it out with `child`, `vi` and `env` filled in and the
// callbacks empty (an empty callback passes the call on to the child). `env` stays valid for the
// filter's life, unlike the one an apply function is called with. A callback that fails sets
// `error` (a string that outlives the call, e.g. from avs_save_string) and returns 0.
struct AVS_FilterInfo
{
    AVS_Clip* child;  // 0 for a source filter made with store_child 0
    AVS_VideoInfo vi; // what the filter gives: set it in the apply function
    AVS_ScriptEnvironment* env;
    AVS_VideoFrame*(AVSC_CC* get_frame)(AVS_FilterInfo*, int n);
    int(AVSC_CC* get_parity)(AVS_FilterInfo*, int n);
    int(AVSC_CC* get_audio)(AVS_FilterInfo*, void* buf, int64_t start, int64_t count);
    int(AVSC_CC* set_cache_hints)(AVS_FilterInfo*, int cachehints, int frame_range);
    void(AVSC_CC* free_filter)(AVS_FilterInfo*); // the filter's destructor
    const char* error;
    void* user_data; // the plug-in's own
};

// A script function's body (C interface reference, AVS_ApplyFunc): `args` is an array value of
// the arguments in the order of the parameter string. `env` lives for this call only. An error is
// returned as a value of type avsTypeError whose string outlives the call.
using AVS_ApplyFunc = AVS_Value(AVSC_CC*)(AVS_ScriptEnvironment*, AVS_Value args, void* user_data);
using AVS_ShutdownFunc = void(AVSC_CC*)(void* user_data, AVS_ScriptEnvironment*);

// A C plug-in's entry point, exported under the name avisynth_c_plugin_init (C interface
// reference): called once by LoadPlugin with an environment that lives for this call only; it
// registers the plug-in's functions and returns a text (its description) that nobody checks.
using avisynth_c_plugin_init_func = const char*(AVSC_CC*)(AVS_ScriptEnvironment*);

// The functions a plug-in calls, named after their exports. Every one exists since the classic
// 2.6 interface.
using avs_add_function_func = int(AVSC_CC*)(AVS_ScriptEnvironment*, const char* name,
                                            const char* params, AVS_ApplyFunc apply,
                                            void* user_data); // 0 on success
using avs_function_exists_func = int(AVSC_CC*)(AVS_ScriptEnvironment*, const char* name);
using avs_check_version_func = int(AVSC_CC*)(AVS_ScriptEnvironment*, int version); // 0: at least
using avs_get_cpu_flags_func = int(AVSC_CC*)(AVS_ScriptEnvironment*);
using avs_save_string_func = char*(AVSC_CC*)(AVS_ScriptEnvironment*, const char* s, int length);
using avs_get_var_func = AVS_Value(AVSC_CC*)(AVS_ScriptEnvironment*, const char* name);
using avs_set_var_func = int(AVSC_CC*)(AVS_ScriptEnvironment*, const char* name, AVS_Value);
using avs_set_global_var_func = int(AVSC_CC*)(AVS_ScriptEnvironment*, const char* name, AVS_Value);
using avs_at_exit_func = void(AVSC_CC*)(AVS_ScriptEnvironment*, AVS_ShutdownFunc, void* user_data);
using avs_new_c_filter_func = AVS_Clip*(AVSC_CC*)(AVS_ScriptEnvironment*, AVS_FilterInfo** fi,
                                                  AVS_Value child, int store_child);
using avs_copy_clip_func = AVS_Clip*(AVSC_CC*)(AVS_Clip*);
using avs_get_parity_func = int(AVSC_CC*)(AVS_Clip*, int n);
using avs_set_cache_hints_func = int(AVSC_CC*)(AVS_Clip*, int cachehints, int frame_range);
using avs_set_to_clip_func = void(AVSC_CC*)(AVS_Value*, AVS_Clip*);
using avs_copy_value_func = void(AVSC_CC*)(AVS_Value* dest, AVS_Value src);
// A new frame in the clip's format; every plane's rows start `align` bytes aligned (AviSynth+
// raises a smaller value to its own minimum).
using avs_new_video_frame_a_func = AVS_VideoFrame*(AVSC_CC*)(AVS_ScriptEnvironment*,
                                                             const AVS_VideoInfo*, int align);
using avs_copy_video_frame_func = AVS_VideoFrame*(AVSC_CC*)(AVS_VideoFrame*);
using avs_is_writable_func = int(AVSC_CC*)(const AVS_VideoFrame*);
using avs_make_writable_func = int(AVSC_CC*)(AVS_ScriptEnvironment*, AVS_VideoFrame** frame);
using avs_get_row_size_p_func = int(AVSC_CC*)(const AVS_VideoFrame*, int plane); // in bytes
using avs_get_height_p_func = int(AVSC_CC*)(const AVS_VideoFrame*, int plane);
using avs_get_write_ptr_p_func = unsigned char*(AVSC_CC*)(const AVS_VideoFrame*, int plane);
using avs_bit_blt_func = void(AVSC_CC*)(AVS_ScriptEnvironment*, unsigned char* dst, int dst_pitch,
                                        const unsigned char* src, int src_pitch, int row_size,
                                        int height);
// Since interface 8: the frame properties of `src` onto `dst`.
using avs_copy_frame_props_func = void(AVSC_CC*)(AVS_ScriptEnvironment*, const AVS_VideoFrame* src,
                                                 AVS_VideoFrame* dst);

} // extern "C"

// Type letters of AVS_Value (C interface reference, comment on AVS_Value::type).
inline constexpr short avsTypeVoid = 'v';
inline constexpr short avsTypeClip = 'c';
inline constexpr short avsTypeString = 's';
inline constexpr short avsTypeError = 'e';
inline constexpr short avsTypeBool = 'b';
inline constexpr short avsTypeInt = 'i';
inline constexpr short avsTypeFloat = 'f';
inline constexpr short avsTypeArray = 'a';
// 64-bit numbers, since interface 11; a plug-in that exports only avisynth_c_plugin_init (as ours
// do) is handed them converted to avsTypeInt and avsTypeFloat.
inline constexpr short avsTypeLong = 'l';
inline constexpr short avsTypeDouble = 'd';

// The interface level we ask avs_create_script_environment for. A library refuses a level above
// its own, and every function used here exists since the classic 2.6 level (6), so asking for 6
// works with classic 2.6 and with every AviSynth+ release, whose own levels are 6 and up.
inline constexpr int avsInterfaceVersion = 6;

// Pixel type bits (C interface reference, colour space bits and pixel formats).
inline constexpr int avsCsYuva = 1 << 27;
inline constexpr int avsCsBgr = 1 << 28;
inline constexpr int avsCsYuv = 1 << 29;
inline constexpr int avsCsInterleaved = 1 << 30;
inline constexpr int avsCsPlanar = static_cast<int>(1u << 31);
inline constexpr int avsCsRgbType = 1 << 0;
inline constexpr int avsCsRgbaType = 1 << 1;
inline constexpr int avsCsSampleBitsMask = 7 << 16; // 0 within the mask means 8-bit samples
inline constexpr int avsCsBgr24 = avsCsRgbType | avsCsBgr | avsCsInterleaved;
inline constexpr int avsCsBgr32 = avsCsRgbaType | avsCsBgr | avsCsInterleaved;
inline constexpr int avsCsYuy2 = 1 << 2 | avsCsYuv | avsCsInterleaved;
// Planar YUV 4:2:0 with the V plane first: planar (bit 31), YUV (bit 29), V first (bit 3).
inline constexpr int avsCsYv12 = static_cast<int>(0xA0000008u);
// The same with the U plane first (bit 4): the planes are reached by name, so it reads alike.
inline constexpr int avsCsI420 = static_cast<int>(0xA0000010u);
// Luma only: planar and interleaved both set, YUV.
inline constexpr int avsCsY8 = avsCsPlanar | avsCsInterleaved | avsCsYuv;

// Sample types of AVS_VideoInfo::sample_type (C interface reference, AVS_SAMPLE_*). 8-bit samples
// are unsigned around 128, as in WAV files; 24-bit ones are packed in 3 little-endian bytes.
inline constexpr int avsSampleInt8 = 1 << 0;
inline constexpr int avsSampleInt16 = 1 << 1;
inline constexpr int avsSampleInt24 = 1 << 2;
inline constexpr int avsSampleInt32 = 1 << 3;
inline constexpr int avsSampleFloat = 1 << 4;

// The plane argument of the _p accessors: the one plane of a packed format (AVS_DEFAULT_PLANE),
// and the planes of a planar one (AVS_PLANAR_*).
inline constexpr int avsDefaultPlane = 0;
inline constexpr int avsPlanarY = 1 << 0;
inline constexpr int avsPlanarU = 1 << 1;
inline constexpr int avsPlanarV = 1 << 2;

// The alignment AviSynth+ gives new frames (FRAME_ALIGN), the one to ask avs_new_video_frame_a for.
inline constexpr int avsFrameAlign = 64;

// Whether a clip's pixels are 8-bit packed BGRA, the only layout the preview paints directly
// (the reference's avs_is_rgb32 test).
inline bool avsIsRgb32(const AVS_VideoInfo& info)
{
    return (info.pixel_type & avsCsBgr32) == avsCsBgr32 &&
           (info.pixel_type & avsCsSampleBitsMask) == 0;
}
