#include "plugins/dgdecode/picturecopy.h"

#include "plugins/host.h"

#include <algorithm>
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
        copyPlane(picture, 0, frame, avsPlanarY, false);
        copyPlane(picture, 1, frame, avsPlanarU, false);
        copyPlane(picture, 2, frame, avsPlanarV, false);
        break;
    case PictureFormat::YUY2:
        copyPlane(picture, 0, frame, avsDefaultPlane, false);
        break;
    case PictureFormat::RGB32:
    case PictureFormat::RGB24:
        copyPlane(picture, 0, frame, avsDefaultPlane, true);
        break;
    }
}

} // namespace morvane::plugins
