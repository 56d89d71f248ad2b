#pragma once

// Our own declarations of the small part of AviSynth's C interface that the preview uses. Each
// item was checked against AviSynth+'s published C interface reference (the avisynth_c.h and
// avs/capi.h reference of interface versions 6 to 12); the names are the library's own so that
// the exported symbols resolve, the text is ours. Shared by the preview and by the tests'
// stand-in library, so both sides of the boundary see one layout.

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

} // extern "C"

// Type letters of AVS_Value (C interface reference, comment on AVS_Value::type).
inline constexpr short avsTypeVoid = 'v';
inline constexpr short avsTypeClip = 'c';
inline constexpr short avsTypeString = 's';
inline constexpr short avsTypeError = 'e';

// The interface level we ask avs_create_script_environment for. A library refuses a level above
// its own, and every function used here exists since the classic 2.6 level (6), so asking for 6
// works with classic 2.6 and with every AviSynth+ release, whose own levels are 6 and up.
inline constexpr int avsInterfaceVersion = 6;

// Pixel type bits (C interface reference, colour space bits and pixel formats).
inline constexpr int avsCsBgr = 1 << 28;
inline constexpr int avsCsInterleaved = 1 << 30;
inline constexpr int avsCsRgbaType = 1 << 1;
inline constexpr int avsCsSampleBitsMask = 7 << 16; // 0 within the mask means 8-bit samples
inline constexpr int avsCsBgr32 = avsCsRgbaType | avsCsBgr | avsCsInterleaved;
// Planar YUV 4:2:0 with the V plane first: planar (bit 31), YUV (bit 29), V first (bit 3).
inline constexpr int avsCsYv12 = static_cast<int>(0xA0000008u);

// Sample types of AVS_VideoInfo::sample_type (C interface reference, AVS_SAMPLE_*). 8-bit samples
// are unsigned around 128, as in WAV files; 24-bit ones are packed in 3 little-endian bytes.
inline constexpr int avsSampleInt8 = 1 << 0;
inline constexpr int avsSampleInt16 = 1 << 1;
inline constexpr int avsSampleInt24 = 1 << 2;
inline constexpr int avsSampleInt32 = 1 << 3;
inline constexpr int avsSampleFloat = 1 << 4;

// The plane argument of the _p accessors for packed RGB (AVS_DEFAULT_PLANE).
inline constexpr int avsDefaultPlane = 0;

// Whether a clip's pixels are 8-bit packed BGRA, the only layout the preview paints directly
// (the reference's avs_is_rgb32 test).
inline bool avsIsRgb32(const AVS_VideoInfo& info)
{
    return (info.pixel_type & avsCsBgr32) == avsCsBgr32 &&
           (info.pixel_type & avsCsSampleBitsMask) == 0;
}
