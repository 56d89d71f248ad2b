#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace morvane::test {

// One DVD subtitle picture: 2-bit pixels, each pixel value mapped to a palette entry and a
// contrast (0 transparent to 15 opaque), shown from `timeMs` for `stopTicks` ticks of 1024/90000
// seconds, as the subpicture's stop command counts them.
struct VobSubPicture
{
    qint64 timeMs = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;           // width * height values 0 to 3
    std::array<std::uint8_t, 4> paletteIndex{}; // for pixel values 0 to 3
    std::array<std::uint8_t, 4> contrast{};
    int stopTicks = 0;
};

// The end a decoder reads from `stopTicks`, in milliseconds after the picture's time.
qint64 stopMs(int stopTicks);

// A picture of one colour: a filled rectangle of pixel value 1, opaque, on a transparent ground.
VobSubPicture filledRectangle(qint64 timeMs, int x, int y, int width, int height,
                              std::uint8_t paletteIndex, int stopTicks);

// A VobSub pair made the way the format is documented: run-length coded pictures in MPEG-2
// program-stream packs of 2048 bytes (a picture larger than one pack spans several), and the
// .idx naming each picture's time and pack. Pictures go to subpicture stream 0.
struct VobSubPair
{
    QByteArray idx;
    QByteArray sub;
};
VobSubPair writeVobSub(int width, int height, const std::array<std::uint32_t, 16>& palette,
                       const std::vector<VobSubPicture>& pictures);

// The .idx text alone, for pictures already placed at the given positions in a .sub.
QByteArray idxText(int width, int height, const std::array<std::uint32_t, 16>& palette,
                   const std::vector<std::pair<qint64, qint64>>& timesAndPositions);

} // namespace morvane::test
