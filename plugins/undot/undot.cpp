#include "plugins/host.h"
#include "plugins/plugin.h"
#include "plugins/undot/undotplane.h"
#include "plugins/values.h"

// LP/UnDot.dll: UnDot(clip), the generated script's denoiser ("undot()", once per press of its
// button). Each sample is clamped between the smallest and the largest of its eight neighbours,
// plane by plane (plugins/undot/undotplane.h has the arithmetic); the outer rows and columns stay
// as they are. It takes the formats the colour-space list can produce, YV12, YUY2, RGB24 and
// RGB32, and with them every 8-bit planar YUV format (I420, YV16, YV24, YV411, Y8), whose planes
// are alike; anything else (more bits a sample, planar RGB, an alpha plane, no video) is an error
// naming what it takes.

namespace morvane::plugins {
namespace {

using undot::Layout;

// How the frames of a clip are filtered: which planes, laid out how. No planes: not ours.
struct Planes
{
    int ids[3] = {};
    int count = 0;
    Layout layout = undot::planarLayout;
};

Planes planesOf(const AVS_VideoInfo& vi)
{
    const int type = vi.pixel_type;
    if (vi.width == 0 || (type & avsCsSampleBitsMask) != 0)
        return {};
    if ((type & avsCsPlanar) != 0) {
        if ((type & avsCsYuv) == 0 || (type & avsCsYuva) != 0)
            return {};
        if ((type & avsCsInterleaved) != 0) // Y8: luma alone
            return {{avsPlanarY}, 1, undot::planarLayout};
        return {{avsPlanarY, avsPlanarU, avsPlanarV}, 3, undot::planarLayout};
    }
    if (type == avsCsYuy2)
        return {{avsDefaultPlane}, 1, undot::yuy2Layout};
    if (type == avsCsBgr24)
        return {{avsDefaultPlane}, 1, undot::rgb24Layout};
    if (type == avsCsBgr32)
        return {{avsDefaultPlane}, 1, undot::rgb32Layout};
    return {};
}

AVS_VideoFrame* AVSC_CC getFrame(AVS_FilterInfo* fi, int n)
{
    const AvsHost& host = avs();
    AVS_VideoFrame* src = host.getFrame(fi->child, n);
    if (!src)
        return nullptr; // the child's error, which AviSynth reports
    AVS_VideoFrame* dst = host.newVideoFrameA(fi->env, &fi->vi, avsFrameAlign);
    const Planes planes = planesOf(fi->vi);
    for (int i = 0; i < planes.count; ++i) {
        const int plane = planes.ids[i];
        undot::undotPlane(host.getReadPtr(src, plane), host.getPitch(src, plane),
                          host.getWritePtr(dst, plane), host.getPitch(dst, plane),
                          host.getRowSize(src, plane), host.getHeight(src, plane), planes.layout);
    }
    // The frame's properties (matrix, range, field order, ...) go on with it, as through any
    // filter of AviSynth+'s own, where the library has them (interface 8 and up).
    if (host.copyFrameProps)
        host.copyFrameProps(fi->env, src, dst);
    host.releaseVideoFrame(src);
    return dst;
}

AVS_Value AVSC_CC applyUnDot(AVS_ScriptEnvironment* env, AVS_Value args, void*)
{
    AVS_FilterInfo* fi = nullptr;
    AVS_Clip* clip = avs().newCFilter(env, &fi, argument(args, 0), 1);
    if (planesOf(fi->vi).count == 0) {
        avs().releaseClip(clip);
        return errorValue("UnDot: the clip must be YV12, YUY2, RGB24 or RGB32 (or another 8-bit "
                          "planar YUV format)");
    }
    fi->get_frame = getFrame;
    return clipValue(clip);
}

constexpr ScriptFunction functions[] = {{"UnDot", "c", applyUnDot}};
constexpr PluginDescription description{
    "UnDot", "UnDot (Morvane): each pixel clamped between its eight neighbours", functions};

} // namespace

const PluginDescription& thisPlugin()
{
    return description;
}

} // namespace morvane::plugins
