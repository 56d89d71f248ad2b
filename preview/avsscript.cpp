/*
 * Opens one AviSynth script and serves its frames and audio. start creates a fresh environment,
 * then openClip runs Import or Eval through invokeForClip and takes the resulting clip with
 * useClip. A clip not in RGB32 is kept as m_source, while a ConvertToRGB32 clip becomes m_clip.
 * frame fetches frame n from both clips and hands them to an AvsFrame, which releases them itself.
 * Every failure path releases what was made, and AviSynth's messages pass through message, which
 * decodes them onto one line.
 */
#include "preview/avsscript.h"

#include <QFile>
#include <utility>

namespace morvane::preview {

QString oneLine(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    // Trimming first lets blank and whitespace-only lines drop out here: "a\r\n\n  b" becomes "a /
    // b".
    lines.removeAll(QString());
    return lines.join(QStringLiteral(" / "));
}

namespace {

AVS_Value stringValue(const char* text)
{
    AVS_Value value{};
    value.type = avsTypeString;
    // The value points at text without copying it, so the bytes must outlive the invoke that reads
    // them.
    value.d.string = text;
    return value;
}

// File names go to the library, and its messages (which quote them) come back, in the ANSI code
// page on Windows and in the file system's encoding elsewhere.
QByteArray libraryPath(const QString& path)
{
#if defined(Q_OS_WIN)
    return path.toLocal8Bit();
#else
    return QFile::encodeName(path);
#endif
}

QString message(const char* text, const QString& fallback)
{
    // A null or empty message gives the caller's fallback text instead.
    if (!text || !*text)
        return fallback;
#if defined(Q_OS_WIN)
    // Most messages quote the script's names in the ANSI code page, but a failed plug-in load
    // comes in UTF-8, with Windows' own text for the error. Chinese in GBK is almost never
    // valid UTF-8, so valid UTF-8 is taken for what it says.
    const QByteArrayView bytes(text);
    if (bytes.isValidUtf8())
        return oneLine(QString::fromUtf8(bytes));
    return oneLine(QString::fromLocal8Bit(text));
#else
    return oneLine(QFile::decodeName(text));
#endif
}

} // namespace

AvsFrame::AvsFrame(const AvsApi& api, AVS_VideoFrame* frame, const AVS_VideoInfo& info)
    : m_api(&api), m_frame(frame)
{
    m_pixels = {api.getReadPtr(frame, avsDefaultPlane), info.width, info.height,
                api.getPitch(frame, avsDefaultPlane)};
    // Without a native frame, the native view describes the same RGB32 plane.
    m_native = {info.pixel_type, info.width, info.height, {m_pixels.data}, {m_pixels.pitch}};
}

AvsFrame::AvsFrame(const AvsApi& api, AVS_VideoFrame* frame, const AVS_VideoInfo& info,
                   AVS_VideoFrame* native, const AVS_VideoInfo& nativeInfo)
    : AvsFrame(api, frame, info)
{
    if (!native)
        return;
    m_nativeFrame = native;
    // Plane pointers and pitches start empty and only the native format's planes are filled.
    m_native = {nativeInfo.pixel_type, nativeInfo.width, nativeInfo.height, {}, {}};
    const PlaneIds planes = nativePlanes(nativeInfo.pixel_type);
    for (int i = 0; i < planes.count; ++i) {
        m_native.planes[i] = api.getReadPtr(native, planes.ids[i]);
        m_native.pitches[i] = api.getPitch(native, planes.ids[i]);
    }
}

AvsFrame& AvsFrame::operator=(AvsFrame&& other) noexcept
{
    if (this != &other) {
        // The frames this object holds are released before the other's are taken; the move
        // constructor arrives with empty members, so nothing is released then.
        release();
        m_api = std::exchange(other.m_api, nullptr);
        m_frame = std::exchange(other.m_frame, nullptr);
        m_pixels = std::exchange(other.m_pixels, {});
        m_nativeFrame = std::exchange(other.m_nativeFrame, nullptr);
        m_native = std::exchange(other.m_native, {});
    }
    return *this;
}

void AvsFrame::release()
{
    if (m_frame)
        m_api->releaseVideoFrame(m_frame);
    if (m_nativeFrame)
        m_api->releaseVideoFrame(m_nativeFrame);
    m_frame = nullptr;
    m_nativeFrame = nullptr;
    m_pixels = {};
    m_native = {};
}

AvsScript::~AvsScript()
{
    release();
}

bool AvsScript::open(const QString& path, QString* error)
{
    return start("Import", libraryPath(path), error);
}

bool AvsScript::evaluate(const QByteArray& text, QString* error)
{
    return start("Eval", text, error);
}

bool AvsScript::start(const char* function, const QByteArray& argument, QString* error)
{
    // Any earlier environment and clips are dropped first, so a second open starts from nothing.
    release();
    m_env = m_api.createScriptEnvironment(avsInterfaceVersion);
    if (!m_env) {
        *error = QStringLiteral("AviSynth 无法创建脚本环境");
        return false;
    }
    if (const char* failure = m_api.getError(m_env)) {
        *error = message(failure, QStringLiteral("AviSynth 无法启动"));
        release();
        return false;
    }
    // Every failure ends in release, so a failed open leaves no environment or clip behind.
    if (!openClip(function, argument, error) || !checkVideo(error)) {
        release();
        return false;
    }
    return true;
}

bool AvsScript::openClip(const char* function, const QByteArray& argument, QString* error)
{
    AVS_Value script{};
    if (!invokeForClip(function, stringValue(argument.constData()), &script, error))
        return false;
    bool ok = useClip(script, error);
    // A width of 0 means the clip has no video; no conversion is tried and checkVideo then rejects
    // it.
    if (ok && m_info.width != 0 && !avsIsRgb32(m_info)) {
        // Kept for the values under the mouse, which are read in the clip's own format.
        m_source = std::exchange(m_clip, nullptr);
        m_sourceInfo = m_info;
        AVS_Value converted{};
        ok = invokeForClip("ConvertToRGB32", script, &converted, error);
        if (ok) {
            ok = useClip(converted, error);
            m_api.releaseValue(converted);
        }
    }
    // Reached only after invokeForClip succeeded; on failure it has already released the value.
    m_api.releaseValue(script);
    return ok;
}

bool AvsScript::invokeForClip(const char* function, AVS_Value args, AVS_Value* result,
                              QString* error)
{
    *result = m_api.invoke(m_env, function, args, nullptr);
    if (result->type == avsTypeClip)
        return true;
    *error = result->type == avsTypeError
                 ? message(result->d.string, QStringLiteral("脚本出错"))
                 : QStringLiteral("%1 没有给出剪辑").arg(QString::fromLatin1(function));
    // The error text is read before the value is released, and the result is then reset so callers
    // have nothing to release.
    m_api.releaseValue(*result);
    *result = {};
    return false;
}

bool AvsScript::useClip(AVS_Value value, QString* error)
{
    // When the video info is missing, m_clip may still be set; release frees it later.
    m_clip = m_api.takeClip(value, m_env);
    const AVS_VideoInfo* info = m_clip ? m_api.getVideoInfo(m_clip) : nullptr;
    if (!info) {
        *error = QStringLiteral("AviSynth 没有给出剪辑");
        return false;
    }
    m_info = *info;
    return true;
}

bool AvsScript::checkVideo(QString* error) const
{
    if (m_info.width <= 0 || m_info.height <= 0 || m_info.num_frames <= 0)
        *error = QStringLiteral("脚本的剪辑没有画面");
    else if (m_info.fps_numerator == 0 || m_info.fps_denominator == 0)
        *error = QStringLiteral("脚本的剪辑没有帧率");
    else if (!avsIsRgb32(m_info))
        *error = QStringLiteral("AviSynth 未能把剪辑转换为 RGB32");
    else
        return true;
    return false;
}

AvsFrame AvsScript::frame(int n, QString* error) const
{
    // The clip's own frame first: the conversion then finds it in AviSynth's cache, so the
    // second costs only the conversion, which the picture needs anyway.
    AVS_VideoFrame* native = m_source ? m_api.getFrame(m_source, n) : nullptr;
    AVS_VideoFrame* videoFrame = m_clip ? m_api.getFrame(m_clip, n) : nullptr;
    // The native frame, already held, is released here since no AvsFrame will own it.
    if (!videoFrame) {
        const char* failure = m_clip ? m_api.clipGetError(m_clip) : nullptr;
        *error = message(failure, QStringLiteral("AviSynth 没有给出帧"));
        if (native)
            m_api.releaseVideoFrame(native);
        return {};
    }
    // The AvsFrame now owns both frame references and releases them when destroyed, including on
    // the early return below.
    AvsFrame frame(m_api, videoFrame, m_info, native, m_sourceInfo);
    if (!frame.pixels().isValid()) {
        *error = QStringLiteral("AviSynth 给出的帧没有像素");
        return {};
    }
    return frame;
}

bool AvsScript::audio(void* buffer, qint64 start, qint64 count) const
{
    // getAudio reports success as 0; without a clip the call is not made.
    return m_clip && m_api.getAudio(m_clip, buffer, start, count) == 0;
}

void AvsScript::releaseClip()
{
    if (m_clip)
        m_api.releaseClip(m_clip);
    if (m_source)
        m_api.releaseClip(m_source);
    m_clip = nullptr;
    m_info = {};
    m_source = nullptr;
    m_sourceInfo = {};
}

void AvsScript::release()
{
    // Clips are released before the environment they were made in.
    releaseClip();
    if (m_env)
        m_api.deleteScriptEnvironment(m_env);
    m_env = nullptr;
}

} // namespace morvane::preview
