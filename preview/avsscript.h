#pragma once

#include "preview/avslibrary.h"
#include "preview/frameimage.h"
#include "preview/pixelprobe.h"

#include <QString>

namespace morvane::preview {

// A frame held from AviSynth, its pixels valid until it is released, on destruction.
class AvsFrame
{
public:
    AvsFrame() = default;
    AvsFrame(const AvsApi& api, AVS_VideoFrame* frame, const AVS_VideoInfo& info);
    // With the same frame in the clip's own format, before its conversion to RGB32; null when
    // the clip was RGB32 already (the one frame is both).
    AvsFrame(const AvsApi& api, AVS_VideoFrame* frame, const AVS_VideoInfo& info,
             AVS_VideoFrame* native, const AVS_VideoInfo& nativeInfo);
    ~AvsFrame() { release(); }
    AvsFrame(AvsFrame&& other) noexcept { *this = std::move(other); }
    AvsFrame& operator=(AvsFrame&& other) noexcept;

    const BottomUpFrame& pixels() const { return m_pixels; }
    // The frame as the script made it, for reading values in its own format.
    const NativeFrame& native() const { return m_native; }
    void release();

private:
    const AvsApi* m_api = nullptr;
    AVS_VideoFrame* m_frame = nullptr;
    BottomUpFrame m_pixels;
    AVS_VideoFrame* m_nativeFrame = nullptr;
    NativeFrame m_native;
};

// One opened script: its script environment and its clip, turned into RGB32 when it was not; the
// clip as the script made it is kept too, for its pixels' own values.
class AvsScript
{
public:
    explicit AvsScript(const AvsApi& api) : m_api(api) {}
    ~AvsScript();
    AvsScript(const AvsScript&) = delete;
    AvsScript& operator=(const AvsScript&) = delete;

    // Imports the script at `path`. On failure `error` holds AviSynth's message, on one line.
    bool open(const QString& path, QString* error);
    // Evaluates a script's text (in the code page a script file would be in), as AviSynth's Eval
    // does, in an environment of its own: nothing is written on disk.
    bool evaluate(const QByteArray& text, QString* error);

    const AVS_VideoInfo& info() const { return m_info; }

    // Frame n, to be released before this script is; an empty frame and the message when
    // AviSynth fails.
    AvsFrame frame(int n, QString* error) const;
    // `count` sample frames from `start` on, in the clip's own sample type, into `buffer`; false
    // when AviSynth fails, the buffer's contents then undefined.
    bool audio(void* buffer, qint64 start, qint64 count) const;

private:
    bool start(const char* function, const QByteArray& argument, QString* error);
    bool openClip(const char* function, const QByteArray& argument, QString* error);
    bool invokeForClip(const char* function, AVS_Value args, AVS_Value* result, QString* error);
    bool useClip(AVS_Value value, QString* error);
    bool checkVideo(QString* error) const;
    void releaseClip();
    void release();

    const AvsApi& m_api;
    AVS_ScriptEnvironment* m_env = nullptr;
    AVS_Clip* m_clip = nullptr;
    AVS_VideoInfo m_info{};
    AVS_Clip* m_source = nullptr; // the clip before the conversion; null when there was none
    AVS_VideoInfo m_sourceInfo{};
};

// AviSynth's messages span lines (the error, then where in the script); the protocol carries one.
QString oneLine(const QString& text);

} // namespace morvane::preview
