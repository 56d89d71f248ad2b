/*
 * Loads the AviSynth shared library by trying candidate file names in order, then fills an AvsApi
 * table with the entry points the preview calls. load stops at the first name that loads and hands
 * over to resolve. When no name loads, the loader's message for each attempt is joined into one
 * error. resolve looks up every symbol even after one is missing, and clears the table when any is
 * absent.
 */
#include "preview/avslibrary.h"

#include <QDir>

namespace morvane::preview {

QStringList avisynthLibraryNames()
{
    // A variable set to an empty value counts as unset, so the platform's names are used.
    const QString chosen = qEnvironmentVariable("AVISYNTH_LIBRARY");
    if (!chosen.isEmpty())
        return {chosen};
#if defined(Q_OS_WIN)
    return {QStringLiteral("AviSynth.dll")};
#elif defined(Q_OS_MACOS)
    return {QStringLiteral("libavisynth.dylib")};
#else
    // The unversioned name comes with development packages only; installs without them carry
    // the name versioned by interface level.
    return {QStringLiteral("libavisynth.so"), QStringLiteral("libavisynth.so.12"),
            QStringLiteral("libavisynth.so.11"), QStringLiteral("libavisynth.so.10"),
            QStringLiteral("libavisynth.so.9")};
#endif
}

bool AvsLibrary::load(QString* error)
{
    if (m_loaded)
        return true;
    QStringList failures;
    for (const QString& name : avisynthLibraryNames()) {
        m_library.setFileName(name);
        if (m_library.load())
            return m_loaded = resolve(error);
        failures << m_library.errorString();
    }
    *error = QStringLiteral("未安装 AviSynth（%1）").arg(failures.join(QStringLiteral("；")));
    return false;
}

namespace {

template <typename Function>
bool resolveOne(QLibrary& library, const char* name, Function& slot, QStringList& missing)
{
    slot = reinterpret_cast<Function>(library.resolve(name));
    if (!slot)
        missing << QString::fromLatin1(name);
    return slot != nullptr;
}

} // namespace

bool AvsLibrary::resolve(QString* error)
{
    QStringList missing;
    // Each lookup runs whatever the earlier ones found, so missing ends up listing every absent
    // symbol in one message.
    resolveOne(m_library, "avs_create_script_environment", m_api.createScriptEnvironment, missing);
    resolveOne(m_library, "avs_delete_script_environment", m_api.deleteScriptEnvironment, missing);
    resolveOne(m_library, "avs_get_error", m_api.getError, missing);
    resolveOne(m_library, "avs_invoke", m_api.invoke, missing);
    resolveOne(m_library, "avs_release_value", m_api.releaseValue, missing);
    resolveOne(m_library, "avs_take_clip", m_api.takeClip, missing);
    resolveOne(m_library, "avs_release_clip", m_api.releaseClip, missing);
    resolveOne(m_library, "avs_clip_get_error", m_api.clipGetError, missing);
    resolveOne(m_library, "avs_get_video_info", m_api.getVideoInfo, missing);
    resolveOne(m_library, "avs_get_frame", m_api.getFrame, missing);
    resolveOne(m_library, "avs_release_video_frame", m_api.releaseVideoFrame, missing);
    resolveOne(m_library, "avs_get_pitch_p", m_api.getPitch, missing);
    resolveOne(m_library, "avs_get_read_ptr_p", m_api.getReadPtr, missing);
    resolveOne(m_library, "avs_get_audio", m_api.getAudio, missing);
    if (missing.isEmpty())
        return true;
    *error = QStringLiteral("%1 不是可用的 AviSynth 库（缺少 %2）")
                 .arg(QDir::toNativeSeparators(m_library.fileName()),
                      missing.join(QStringLiteral("、")));
    m_api = {};
    return false;
}

} // namespace morvane::preview
