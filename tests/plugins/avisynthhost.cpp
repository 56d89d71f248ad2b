/*
 * Loads an AviSynth+ library at run time, looks up its C API functions, and creates one script
 * environment. It evaluates a script into a clip and copies that clip's frames out plane by plane.
 * m_why keeps the first thing that went wrong. m_clip and m_info are set only after a successful
 * open(), so video() and frame() must come after one. The destructor releases the clip before
 * deleting the environment it belongs to.
 */
#include "tests/plugins/avisynthhost.h"

namespace morvane::test {

// Stores the looked-up pointer, or null. Only the first missing name is written to m_why, so why()
// reports the earliest miss.
template <typename F> bool AvisynthHost::resolve(F& function, const char* name)
{
    function = reinterpret_cast<F>(m_library.resolve(name));
    if (!function && m_why.isEmpty())
        m_why = QStringLiteral("%1 has no %2").arg(m_library.fileName(), QLatin1String(name));
    return function != nullptr;
}

AvisynthHost::AvisynthHost(const QString& path) : m_library(path)
{
    if (!m_library.load()) {
        m_why = m_library.errorString();
        return;
    }
    // Using & instead of && means resolve runs for every name, so each pointer is assigned even
    // after a miss. m_why still names only the first missing function.
    const bool all =
        resolve(m_create, "avs_create_script_environment") &
        resolve(m_delete, "avs_delete_script_environment") & resolve(m_invoke, "avs_invoke") &
        resolve(m_releaseValue, "avs_release_value") & resolve(m_takeClip, "avs_take_clip") &
        resolve(m_releaseClip, "avs_release_clip") & resolve(m_clipError, "avs_clip_get_error") &
        resolve(m_videoInfo, "avs_get_video_info") & resolve(m_getFrame, "avs_get_frame") &
        resolve(m_releaseFrame, "avs_release_video_frame") & resolve(m_pitch, "avs_get_pitch_p") &
        resolve(m_readPtr, "avs_get_read_ptr_p") & resolve(m_rowSize, "avs_get_row_size_p") &
        resolve(m_height, "avs_get_height_p");
    if (!all)
        return;
    // No environment is made unless every function was found, so in that case m_env stays null and
    // isReady() is false.
    m_env = m_create(avsInterfaceVersion);
    if (!m_env)
        m_why = QStringLiteral("AviSynth made no environment");
}

AvisynthHost::~AvisynthHost()
{
    // The clip is released while its environment still exists.
    closeClip();
    if (m_env)
        m_delete(m_env);
}

void AvisynthHost::closeClip()
{
    if (m_clip)
        m_releaseClip(m_clip);
    // Clearing both makes a second closeClip() do nothing and makes frameError() return an empty
    // string.
    m_clip = nullptr;
    m_info = nullptr;
}

bool AvisynthHost::open(const QString& script, QString& error)
{
    // The old clip is dropped before evaluating, so after a failed open no clip is open.
    closeClip();
    const QByteArray text = script.toUtf8();
    AVS_Value argument{avsTypeString, 0, {}};
    argument.d.string = text.constData();
    // argument.d.string points into `text`, which stays alive until after the call.
    const AVS_Value result = m_invoke(m_env, "Eval", argument, nullptr);
    if (result.type == avsTypeError) {
        error = QString::fromUtf8(result.d.string);
        m_releaseValue(result);
        return false;
    }
    if (result.type != avsTypeClip) {
        error = QStringLiteral("the script gives no clip");
        m_releaseValue(result);
        return false;
    }
    m_clip = m_takeClip(result, m_env);
    // take_clip gives a reference of its own, so the result value is released on this path as on
    // the two error paths.
    m_releaseValue(result);
    m_info = m_videoInfo(m_clip);
    return true;
}

QByteArray AvisynthHost::frame(int n)
{
    AVS_VideoFrame* frame = m_getFrame(m_clip, n);
    if (!frame)
        return {};
    // For a 640x480 planar clip whose chroma planes are half size in both directions, this gives
    // 307200 + 2 × 76800 = 460800 bytes.
    const bool planar = (m_info->pixel_type & avsCsPlanar) != 0;
    const int planes[] = {planar ? avsPlanarY : avsDefaultPlane, avsPlanarU, avsPlanarV};
    QByteArray bytes;
    for (int i = 0; i < (planar ? 3 : 1); ++i) {
        const int plane = planes[i];
        const unsigned char* row = m_readPtr(frame, plane);
        const int rowSize = m_rowSize(frame, plane);
        const int height = m_height(frame, plane);
        const int pitch = m_pitch(frame, plane);
        // Pitch can exceed rowSize. Only rowSize bytes of each row are copied, which drops the
        // padding.
        for (int y = 0; y < height; ++y, row += pitch)
            bytes.append(reinterpret_cast<const char*>(row), rowSize);
    }
    m_releaseFrame(frame);
    return bytes;
}

QString AvisynthHost::frameError() const
{
    // The clip error is only asked for while a clip is open.
    const char* error = m_clip ? m_clipError(m_clip) : nullptr;
    return error ? QString::fromUtf8(error) : QString();
}

} // namespace morvane::test
