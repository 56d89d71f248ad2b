#include "plugins/dgdecode/mpeg2clip.h"

#include "plugins/dgdecode/d2vproject.h"
#include "plugins/dgdecode/fieldorder.h"
#include "plugins/dgdecode/mpeg2stream.h"
#include "plugins/dgdecode/sourceerror.h"
#include "plugins/host.h"
#include "plugins/values.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace morvane::plugins {

namespace {

// 4:2:2 planar, as AviSynth+ names it (YV16): V first, chroma at full height.
constexpr int yv16 = avsCsPlanar | avsCsYuv | (1 << 3) | (3 << 8);
// AVS_VideoInfo::image_type's "top field first" bit.
constexpr int topFieldFirst = 1 << 1;

struct Mpeg2Clip
{
    D2vProject project;
    std::unique_ptr<Mpeg2Stream> stream;
    std::vector<FrameFields> frames;
    int left = 0; // the clipping, kept even so that chroma stays with its luma
    int top = 0;
    std::string name; // "MPEG2Source: \"path\"", for errors while playing
};

Mpeg2Clip* clipOf(AVS_FilterInfo* info)
{
    return static_cast<Mpeg2Clip*>(info->user_data);
}

// Rows of one plane; with two pictures, the top field's rows (even) from the first and the
// bottom field's (odd) from the second. Interlaced 4:2:0 keeps its chroma rows by field too.
void copyPlane(const AVFrame& top, const AVFrame& bottom, int index, int left, int first,
               AVS_VideoFrame* frame, int plane)
{
    const AvsHost& host = avs();
    uint8_t* target = host.getWritePtr(frame, plane);
    const int pitch = host.getPitch(frame, plane);
    const int rowBytes = host.getRowSize(frame, plane);
    const int rows = host.getHeight(frame, plane);
    for (int y = 0; y < rows; ++y) {
        const AVFrame& source = (first + y) % 2 == 0 ? top : bottom;
        const uint8_t* row = source.data[index] +
                             static_cast<ptrdiff_t>(source.linesize[index]) * (first + y) + left;
        std::memcpy(target + static_cast<ptrdiff_t>(pitch) * y, row, rowBytes);
    }
}

AVS_VideoFrame* AVSC_CC getFrame(AVS_FilterInfo* info, int n)
{
    Mpeg2Clip& clip = *clipOf(info);
    const FrameFields& fields = clip.frames[size_t(std::clamp(n, 0, info->vi.num_frames - 1))];
    try {
        const PictureRef top = clip.stream->picture(fields.top);
        const PictureRef bottom =
            fields.bottom == fields.top ? top : clip.stream->picture(fields.bottom);
        AVS_VideoFrame* frame = avs().newVideoFrameA(info->env, &info->vi, avsFrameAlign);
        const int chromaShiftY = clip.stream->is420() ? 1 : 0;
        copyPlane(*top, *bottom, 0, clip.left, clip.top, frame, avsPlanarY);
        copyPlane(*top, *bottom, 1, clip.left / 2, clip.top >> chromaShiftY, frame, avsPlanarU);
        copyPlane(*top, *bottom, 2, clip.left / 2, clip.top >> chromaShiftY, frame, avsPlanarV);
        return frame;
    } catch (const std::exception& error) {
        info->error = savedText(info->env, clip.name + "：" + error.what());
        return nullptr;
    }
}

int AVSC_CC getParity(AVS_FilterInfo* info, int n)
{
    // Top field first, as a DVD's frames are woven here.
    (void)info;
    (void)n;
    return 1;
}

int AVSC_CC getAudio(AVS_FilterInfo*, void*, int64_t, int64_t)
{
    return 0; // a project's sound is demuxed to files of its own
}

int AVSC_CC setCacheHints(AVS_FilterInfo*, int, int)
{
    return 0;
}

void AVSC_CC freeFilter(AVS_FilterInfo* info)
{
    delete clipOf(info);
    info->user_data = nullptr;
}

std::string readProject(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw SourceError("工程文件不存在或无法读取");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty())
        throw SourceError("工程文件是空的");
    return text;
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Clipping keeps even numbers of rows and columns off each edge and an even size, so that 4:2:0
// chroma stays with its luma and AviSynth takes the size for YV12.
void setVideo(Mpeg2Clip& clip, AVS_VideoInfo& info)
{
    const D2vProject& project = clip.project;
    clip.left = project.clipLeft & ~1;
    clip.top = project.clipTop & ~1;
    info.width = (project.width - clip.left - project.clipRight) & ~1;
    info.height = (project.height - clip.top - project.clipBottom) & ~1;
    info.pixel_type = clip.stream->is420() ? avsCsYv12 : yv16;
    info.fps_numerator = static_cast<unsigned>(project.rateNum);
    info.fps_denominator = static_cast<unsigned>(project.rateDen);
    info.num_frames = static_cast<int>(clip.frames.size());
    info.image_type = topFieldFirst;
}

} // namespace

AVS_Value openMpeg2Clip(AVS_ScriptEnvironment* env, const std::string& path)
{
    auto clip = std::make_unique<Mpeg2Clip>();
    clip->name = "MPEG2Source: \"" + path + "\"";
    AVS_VideoInfo info{};
    try {
        clip->project = parseD2v(readProject(path), folderOf(path));
        clip->stream = std::make_unique<Mpeg2Stream>(clip->project);
        clip->frames = framesOf(clip->project);
        setVideo(*clip, info);
    } catch (const std::exception& error) {
        // SourceError, or out of memory: nothing is thrown past AviSynth's C interface.
        return errorValue(savedText(env, clip->name + "：" + error.what()));
    }
    return sourceClipValue(
        env, info, {getFrame, getParity, getAudio, setCacheHints, freeFilter, clip.release()});
}

} // namespace morvane::plugins
