/*
 * Builds an AviSynth filter that burns subtitles into a clip. burnIn checks that the clip has
 * video in one of four formats, then loads subtitles through the caller's function. It keeps them
 * with the format in a Filter held as user_data, and installs getFrame and freeFilter. getFrame
 * fetches the child's frame, turns its number into a start time in milliseconds and asks the
 * subtitles for that time's masks under the mutex. It blends each mask into a writable frame seen
 * through a FrameBuffer. freeFilter deletes the Filter.
 */
#include "plugins/vsfilter/burnin.h"

#include "plugins/host.h"
#include "plugins/values.h"
#include "plugins/vsfilter/blend.h"
#include "plugins/vsfilter/frametime.h"

#include <mutex>
#include <optional>

namespace morvane::plugins::vsfilter {
namespace {

using morvane::vsfilter::AlphaMask;
using morvane::vsfilter::FrameBuffer;
using morvane::vsfilter::PixelFormat;
using morvane::vsfilter::Subtitles;

// State for one clip, reached through user_data on every getFrame call and deleted by freeFilter.
struct Filter
{
    std::unique_ptr<Subtitles> subtitles;
    PixelFormat format;
    // libass and the picture cache are not for two threads at once.
    std::mutex mutex;
};

// Any other pixel type gives no value, and burnIn refuses the clip.
std::optional<PixelFormat> formatOf(const AVS_VideoInfo& video)
{
    switch (video.pixel_type) {
    case avsCsYv12:
    case avsCsI420: // the same planes, reached by name
        return PixelFormat::Yv12;
    case avsCsYuy2:
        return PixelFormat::Yuy2;
    case avsCsBgr24:
        return PixelFormat::Rgb24;
    case avsCsBgr32:
        return PixelFormat::Rgb32;
    default:
        return std::nullopt;
    }
}

FrameBuffer bufferOf(AVS_VideoFrame* frame, const AVS_VideoInfo& video, PixelFormat format)
{
    FrameBuffer buffer;
    buffer.format = format;
    buffer.width = video.width;
    buffer.height = video.height;
    if (format == PixelFormat::Yv12) {
        const int planes[] = {avsPlanarY, avsPlanarU, avsPlanarV};
        for (int i = 0; i < 3; ++i) {
            buffer.planes[i] = avs().getWritePtr(frame, planes[i]);
            buffer.pitches[i] = avs().getPitch(frame, planes[i]);
        }
        return buffer;
    }
    std::uint8_t* first = avs().getWritePtr(frame, avsDefaultPlane);
    const int pitch = avs().getPitch(frame, avsDefaultPlane);
    const bool bottomUp = format == PixelFormat::Rgb24 || format == PixelFormat::Rgb32;
    // AviSynth keeps packed RGB bottom row first.
    buffer.planes[0] = bottomUp ? first + std::ptrdiff_t(video.height - 1) * pitch : first;
    // For a height of 480, planes[0] is the last row in memory, the picture's top, and picture row
    // y lies at first + (479 - y) * pitch.
    buffer.pitches[0] = bottomUp ? -pitch : pitch;
    return buffer;
}

AVS_VideoFrame* AVSC_CC getFrame(AVS_FilterInfo* info, int n)
{
    AVS_VideoFrame* frame = avs().getFrame(info->child, n);
    if (!frame) {
        // The child's error is handed on in the filter's info, and no frame is returned.
        info->error = avs().clipGetError(info->child);
        return nullptr;
    }
    auto* filter = static_cast<Filter*>(info->user_data);
    // At 25/1 fps, frame 25 starts at 1000 ms.
    const qint64 ms =
        morvane::vsfilter::frameStartMs(n, info->vi.fps_numerator, info->vi.fps_denominator);
    // masksAt returns a reference into the subtitles, so the lock stays held until blending has
    // read it.
    const std::lock_guard lock(filter->mutex);
    const std::vector<AlphaMask>& masks = filter->subtitles->masksAt(ms);
    // A frame without subtitles is passed on as it is, uncopied.
    if (masks.empty())
        return frame;
    // The frame is passed by address so that this call can replace it; the buffer's pointers are
    // taken only after it.
    avs().makeWritable(info->env, &frame);
    FrameBuffer buffer = bufferOf(frame, info->vi, filter->format);
    // Masks are blended in their order, each over the result of the ones before.
    for (const AlphaMask& mask : masks)
        morvane::vsfilter::blend(mask, buffer);
    return frame;
}

void AVSC_CC freeFilter(AVS_FilterInfo* info)
{
    delete static_cast<Filter*>(info->user_data);
    info->user_data = nullptr;
}

AVS_Value failure(AVS_ScriptEnvironment* env, AVS_Clip* clip, const QString& message)
{
    // Each failure releases the filter made at the start, so an error result holds no clip.
    avs().releaseClip(clip);
    return errorValue(savedText(env, message.toStdString()));
}

} // namespace

AVS_Value burnIn(AVS_ScriptEnvironment* env, AVS_Value clip, const char* function,
                 const LoadSubtitles& load)
{
    AVS_FilterInfo* info = nullptr;
    AVS_Clip* filtered = avs().newCFilter(env, &info, clip, 1);
    const AVS_VideoInfo& video = info->vi;
    const std::optional<PixelFormat> format = formatOf(video);
    // The size is checked before the format, so a clip without video gets this message rather than
    // the format one.
    if (video.width <= 0 || video.height <= 0)
        return failure(env, filtered,
                       QStringLiteral("%1: the clip has no video").arg(QLatin1String(function)));
    if (!format)
        return failure(env, filtered,
                       QStringLiteral("%1: subtitles are drawn on YV12, YUY2, RGB24 and RGB32 "
                                      "clips; convert the clip to one of them first")
                           .arg(QLatin1String(function)));
    QString error;
    std::unique_ptr<Subtitles> subtitles = load(video, error);
    if (!subtitles)
        return failure(env, filtered, error);
    // The Filter takes ownership of the subtitles; its mutex is default-constructed.
    info->user_data = new Filter{std::move(subtitles), *format, {}};
    info->get_frame = &getFrame;
    info->free_filter = &freeFilter;
    return clipValue(filtered);
}

} // namespace morvane::plugins::vsfilter
