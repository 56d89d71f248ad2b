#include "plugins/vsfilter/blend.h"

#include <algorithm>

namespace morvane::vsfilter {
namespace {

struct Yuv
{
    int y;
    int u;
    int v;
};

// The sum over 65536, rounded.
int scaledDown(int sum)
{
    return (sum + 32768) >> 16;
}

// BT.601 with video levels, the coefficients in 65536ths.
Yuv toYuv(int r, int g, int b)
{
    return Yuv{16 + scaledDown(16829 * r + 33039 * g + 6416 * b),
               128 + scaledDown(-9714 * r - 19071 * g + 28784 * b),
               128 + scaledDown(28784 * r - 24103 * g - 4681 * b)};
}

// under * (255 - alpha) + over * alpha, over 255, rounded: the division by 255 done with
// shifts, exact for every sum below 65536.
std::uint8_t mix(std::uint8_t under, int over, int alpha)
{
    const int sum = under * (255 - alpha) + over * alpha + 128;
    return std::uint8_t((sum + (sum >> 8)) >> 8);
}

// The part of the frame that the mask covers, as [left, right) and [top, bottom).
struct Area
{
    int left;
    int top;
    int right;
    int bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

Area areaOf(const AlphaMask& mask, int width, int height)
{
    return Area{std::max(mask.x, 0), std::max(mask.y, 0), std::min(mask.x + mask.width, width),
                std::min(mask.y + mask.height, height)};
}

// The mask's coverage along one picture row, read by picture column: only columns inside the
// area, and rows inside it, are ever read.
class MaskRow
{
public:
    MaskRow(const AlphaMask& mask, int y)
        : m_row(mask.alpha + std::ptrdiff_t(y - mask.y) * mask.stride - mask.x),
          m_opacity(mask.opacity)
    {
    }
    int at(int x) const
    {
        const int alpha = m_row[x];
        return m_opacity == 255 ? alpha : (alpha * m_opacity + 127) / 255;
    }

private:
    const std::uint8_t* m_row;
    int m_opacity;
};

std::uint8_t* row(FrameBuffer& frame, int plane, int y)
{
    return frame.planes[plane] + static_cast<std::ptrdiff_t>(y) * frame.pitches[plane];
}

void blendBgr(const AlphaMask& mask, FrameBuffer& frame, Area area, int bytesPerPixel)
{
    for (int y = area.top; y < area.bottom; ++y) {
        const MaskRow coverage(mask, y);
        std::uint8_t* pixel = row(frame, 0, y) + area.left * bytesPerPixel;
        for (int x = area.left; x < area.right; ++x, pixel += bytesPerPixel) {
            const int alpha = coverage.at(x);
            if (alpha == 0)
                continue;
            pixel[0] = mix(pixel[0], mask.blue, alpha);
            pixel[1] = mix(pixel[1], mask.green, alpha);
            pixel[2] = mix(pixel[2], mask.red, alpha);
        }
    }
}

// The coverage of column x of a row, 0 outside the area's columns.
int columnAt(const MaskRow& coverage, Area area, int x)
{
    return x >= area.left && x < area.right ? coverage.at(x) : 0;
}

// Y0 U Y1 V: each pair of pixels shares its chroma.
void blendYuy2(const AlphaMask& mask, FrameBuffer& frame, Area area)
{
    const Yuv colour = toYuv(mask.red, mask.green, mask.blue);
    const int pairsEnd = std::min((area.right + 1) / 2, frame.width / 2);
    for (int y = area.top; y < area.bottom; ++y) {
        const MaskRow coverage(mask, y);
        std::uint8_t* line = row(frame, 0, y);
        for (int pair = area.left / 2; pair < pairsEnd; ++pair) {
            const int a0 = columnAt(coverage, area, 2 * pair);
            const int a1 = columnAt(coverage, area, 2 * pair + 1);
            if (a0 + a1 == 0)
                continue;
            std::uint8_t* pixels = line + 4 * pair;
            pixels[0] = mix(pixels[0], colour.y, a0);
            pixels[2] = mix(pixels[2], colour.y, a1);
            const int chroma = (a0 + a1 + 1) / 2;
            pixels[1] = mix(pixels[1], colour.u, chroma);
            pixels[3] = mix(pixels[3], colour.v, chroma);
        }
    }
}

void blendYv12(const AlphaMask& mask, FrameBuffer& frame, Area area)
{
    const Yuv colour = toYuv(mask.red, mask.green, mask.blue);
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint8_t* line = row(frame, 0, y);
        if (mask.opacity == 255) {
            // Without a branch, so that the compiler can do many pixels at once; a pixel the
            // mask leaves alone mixes back to itself.
            const std::uint8_t* alpha =
                mask.alpha + std::ptrdiff_t(y - mask.y) * mask.stride - mask.x;
            for (int x = area.left; x < area.right; ++x)
                line[x] = mix(line[x], colour.y, alpha[x]);
            continue;
        }
        const MaskRow coverage(mask, y);
        for (int x = area.left; x < area.right; ++x)
            if (const int alpha = coverage.at(x))
                line[x] = mix(line[x], colour.y, alpha);
    }
    const int chromaRight = std::min((area.right + 1) / 2, frame.width / 2);
    const int chromaBottom = std::min((area.bottom + 1) / 2, frame.height / 2);
    for (int cy = area.top / 2; cy < chromaBottom; ++cy) {
        // The two picture rows that share this chroma row, where the area has them.
        const bool hasTop = 2 * cy >= area.top;
        const bool hasBottom = 2 * cy + 1 < area.bottom;
        const MaskRow top(mask, hasTop ? 2 * cy : 2 * cy + 1);
        const MaskRow bottom(mask, hasBottom ? 2 * cy + 1 : 2 * cy);
        std::uint8_t* u = row(frame, 1, cy);
        std::uint8_t* v = row(frame, 2, cy);
        for (int cx = area.left / 2; cx < chromaRight; ++cx) {
            int sum = 0;
            if (hasTop)
                sum += columnAt(top, area, 2 * cx) + columnAt(top, area, 2 * cx + 1);
            if (hasBottom)
                sum += columnAt(bottom, area, 2 * cx) + columnAt(bottom, area, 2 * cx + 1);
            if (sum == 0)
                continue;
            const int alpha = (sum + 2) / 4;
            u[cx] = mix(u[cx], colour.u, alpha);
            v[cx] = mix(v[cx], colour.v, alpha);
        }
    }
}

} // namespace

void blend(const AlphaMask& mask, FrameBuffer& frame)
{
    const Area area = areaOf(mask, frame.width, frame.height);
    if (area.empty() || mask.opacity == 0 || !mask.alpha)
        return;
    switch (frame.format) {
    case PixelFormat::Rgb32:
        blendBgr(mask, frame, area, 4);
        break;
    case PixelFormat::Rgb24:
        blendBgr(mask, frame, area, 3);
        break;
    case PixelFormat::Yuy2:
        blendYuy2(mask, frame, area);
        break;
    case PixelFormat::Yv12:
        blendYv12(mask, frame, area);
        break;
    }
}

} // namespace morvane::vsfilter
