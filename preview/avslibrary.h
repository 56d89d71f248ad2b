#pragma once

#include "avsapi/avisynth_c.h"

#include <QLibrary>
#include <QString>
#include <QStringList>

namespace morvane::preview {

// The library's entry points the preview calls, resolved at run time.
struct AvsApi
{
    avs_create_script_environment_func createScriptEnvironment = nullptr;
    avs_delete_script_environment_func deleteScriptEnvironment = nullptr;
    avs_get_error_func getError = nullptr;
    avs_invoke_func invoke = nullptr;
    avs_release_value_func releaseValue = nullptr;
    avs_take_clip_func takeClip = nullptr;
    avs_release_clip_func releaseClip = nullptr;
    avs_clip_get_error_func clipGetError = nullptr;
    avs_get_video_info_func getVideoInfo = nullptr;
    avs_get_frame_func getFrame = nullptr;
    avs_release_video_frame_func releaseVideoFrame = nullptr;
    avs_get_pitch_p_func getPitch = nullptr;
    avs_get_read_ptr_p_func getReadPtr = nullptr;
    avs_get_audio_func getAudio = nullptr;
};

// The file names tried in turn: the AVISYNTH_LIBRARY variable's when it is set, else the names
// the library is installed under on this platform.
QStringList avisynthLibraryNames();

// AviSynth, loaded once and never unloaded: plug-ins it loaded may still hold threads or hooks.
class AvsLibrary
{
public:
    // Loads and resolves on the first call; later calls answer at once. On failure the next call
    // tries again, so installing AviSynth while the program runs is enough.
    bool load(QString* error);
    const AvsApi& api() const { return m_api; }

private:
    bool resolve(QString* error);

    QLibrary m_library;
    AvsApi m_api;
    bool m_loaded = false;
};

} // namespace morvane::preview
