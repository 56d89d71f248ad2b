#pragma once

// A small host of the real AviSynth+ in the test's own process, for tests and benchmarks that
// look at every byte of a frame: it evaluates a script and hands out the frames' planes. The
// preview process shows pictures to a person; this reads them whole.

#include "avsapi/avisynth_c.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

namespace morvane::test {

class AvisynthHost
{
public:
    // Loads the library at `path` and makes an environment; why() says why not.
    explicit AvisynthHost(const QString& path);
    ~AvisynthHost();
    AvisynthHost(const AvisynthHost&) = delete;
    AvisynthHost& operator=(const AvisynthHost&) = delete;

    bool isReady() const { return m_env != nullptr; }
    QString why() const { return m_why; }

    // Evaluates the script (UTF-8); false with AviSynth's message in `error`. The clip replaces
    // the one opened before.
    bool open(const QString& script, QString& error);
    const AVS_VideoInfo& video() const { return *m_info; }

    // Frame n's planes as stored (packed RGB bottom row first), each row without its padding,
    // Y then U then V for planar clips. Empty when the frame cannot be made.
    QByteArray frame(int n);
    QString frameError() const;

private:
    void closeClip();
    template <typename F> bool resolve(F& function, const char* name);

    QLibrary m_library;
    QString m_why;
    AVS_ScriptEnvironment* m_env = nullptr;
    AVS_Clip* m_clip = nullptr;
    const AVS_VideoInfo* m_info = nullptr;

    avs_create_script_environment_func m_create = nullptr;
    avs_delete_script_environment_func m_delete = nullptr;
    avs_invoke_func m_invoke = nullptr;
    avs_release_value_func m_releaseValue = nullptr;
    avs_take_clip_func m_takeClip = nullptr;
    avs_release_clip_func m_releaseClip = nullptr;
    avs_clip_get_error_func m_clipError = nullptr;
    avs_get_video_info_func m_videoInfo = nullptr;
    avs_get_frame_func m_getFrame = nullptr;
    avs_release_video_frame_func m_releaseFrame = nullptr;
    avs_get_pitch_p_func m_pitch = nullptr;
    avs_get_read_ptr_p_func m_readPtr = nullptr;
    avs_get_row_size_p_func m_rowSize = nullptr;
    avs_get_height_p_func m_height = nullptr;
};

} // namespace morvane::test
