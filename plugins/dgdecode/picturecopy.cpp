#include "plugins/dgdecode/picturecopy.h"

#include "plugins/host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace morvane::plugins {

namespace {

// Planar YUV with 8-bit samples: V before U in memory (the "VPLANEFIRST" bit), and the chroma
// subsampling in the low bits; YV12 has both subsampling fields 0.
constexpr int vPlaneFirst = 1 << 3;
constexpr int fullWidthChroma = 3;       // of the width field, bits 0-2
constexpr int fullHeightChroma = 3 << 8; // of the height field, bits 8-10
constexpr int yv16 = avsCsPlanar | avsCsYuv | vPlaneFirst | fullHeightChroma;
constexpr int yv24 = yv16 | fullWidthChroma;
static_assert((avsCsPlanar | avsCsYuv | vPlaneFirst) == avsCsYv12);

void copyRows(const uint8_t* source, int sourcePitch, uint8_t* target, int targetPitch,
              int rowBytes, int rows, bool upsideDown)
{
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row =
            source + static_cast<ptrdiff_t>(sourcePitch) * (upsideDown ? rows - 1 - y : y);
        std::memcpy(target + static_cast<ptrdiff_t>(targetPitch) * y, row, rowBytes);
    }
}

void copyPlane(const FFMS_Frame& picture, int index, AVS_VideoFrame* frame, int plane,
               bool upsideDown)
{
    const AvsHost& host = avs();
    copyRows(picture.Data[index], picture.Linesize[index], host.getWritePtr(frame, plane),
             host.getPitch(frame, plane), host.getRowSize(frame, plane),
             host.getHeight(frame, plane), upsideDown);
}

// AviSynth's YUV has no range of its own: its conversions to RGB, and the filters after a source,
// take luma 16-235 and chroma 16-240 around 128 for black to white. Cameras' MJPEG and some phones'
// video span the full 0-255, which the decoder leaves as it is in a YUV layout (the RGB layouts
// are converted with the range in mind), so such samples are brought into AviSynth's range here.
struct VideoRange
{
    uint8_t luma[256];
    uint8_t chroma[256];
};

const VideoRange& videoRange()
{
    static const VideoRange tables = [] {
        VideoRange made{};
        for (int v = 0; v < 256; ++v) {
            made.luma[v] = static_cast<uint8_t>(16 + std::lround(v * 219.0 / 255));
            made.chroma[v] = static_cast<uint8_t>(128 + std::lround((v - 128) * 224.0 / 255));
        }
        return made;
    }();
    return tables;
}

// As copyPlane, each row's bytes brought into range by `mapRow(in, out, bytes)`.
template <typename MapRow>
void copyPlaneInRange(const FFMS_Frame& picture, int index, AVS_VideoFrame* frame, int plane,
                      MapRow mapRow)
{
    const AvsHost& host = avs();
    uint8_t* target = host.getWritePtr(frame, plane);
    const int pitch = host.getPitch(frame, plane);
    const int rowBytes = host.getRowSize(frame, plane);
    for (int y = 0, rows = host.getHeight(frame, plane); y < rows; ++y)
        mapRow(picture.Data[index] + static_cast<ptrdiff_t>(picture.Linesize[index]) * y,
               target + static_cast<ptrdiff_t>(pitch) * y, rowBytes);
}

void copyYuv(const FFMS_Frame& picture, PictureFormat format, AVS_VideoFrame* frame)
{
    const int planes[] = {avsPlanarY, avsPlanarU, avsPlanarV};
    if (picture.ColorRange != FFMS_CR_JPEG) {
        if (format == PictureFormat::YUY2)
            copyPlane(picture, 0, frame, avsDefaultPlane, false);
        else
            for (int index = 0; index < 3; ++index)
                copyPlane(picture, index, frame, planes[index], false);
        return;
    }
    const VideoRange& range = videoRange();
    if (format == PictureFormat::YUY2) {
        // Y U Y V
        copyPlaneInRange(picture, 0, frame, avsDefaultPlane,
                         [&range](const uint8_t* in, uint8_t* out, int bytes) {
                             for (int x = 0; x + 1 < bytes; x += 2) {
                                 out[x] = range.luma[in[x]];
                                 out[x + 1] = range.chroma[in[x + 1]];
                             }
                         });
        return;
    }
    for (int index = 0; index < 3; ++index) {
        const uint8_t* table = index == 0 ? range.luma : range.chroma;
        copyPlaneInRange(picture, index, frame, planes[index],
                         [table](const uint8_t* in, uint8_t* out, int bytes) {
                             for (int x = 0; x < bytes; ++x)
                                 out[x] = table[in[x]];
                         });
    }
}

} // namespace

int avsPixelType(PictureFormat format)
{
    switch (format) {
    case PictureFormat::YV12:
        return avsCsYv12;
    case PictureFormat::YV16:
        return yv16;
    case PictureFormat::YV24:
        return yv24;
    case PictureFormat::YUY2:
        return avsCsYuy2;
    case PictureFormat::RGB32:
        return avsCsBgr32;
    case PictureFormat::RGB24:
        break;
    }
    return avsCsBgr24;
}

void copyPicture(const FFMS_Frame& picture, PictureFormat format, AVS_VideoFrame* frame)
{
    switch (format) {
    case PictureFormat::YV12:
    case PictureFormat::YV16:
    case PictureFormat::YV24:
    case PictureFormat::YUY2:
        copyYuv(picture, format, frame);
        break;
    case PictureFormat::RGB32:
    case PictureFormat::RGB24:
        copyPlane(picture, 0, frame, avsDefaultPlane, true);
        break;
    }
}

} // namespace morvane::plugins
