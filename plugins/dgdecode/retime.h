#pragma once

// Which picture of a file each frame of a clip shows, worked out from the pictures' start times
// alone, so that it can be checked without a decoder.

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::plugins {

// Frames per second as num / den, both positive when valid.
struct Rate
{
    int64_t num = 0;
    int64_t den = 1;
};

// A rate as a script writes it (fps=23.976): exact to six decimals, reduced (23.976 is 2997/125).
// {0, 1} for a rate of 0 or below, or one beyond reason.
Rate rateFromFps(double fps);

// The pictures of a file: when each starts (seconds, in display order), when the last one ends,
// and how far a stored time may lie from the true one (half a tick of the file's time base: a
// 23.976 fps file with millisecond times stores 41.708 ms as 42).
struct Timeline
{
    std::vector<double> starts;
    double end = 0;
    double slack = 0;
};

// For each frame n of a clip at `rate`, the picture on screen at n / rate after the first
// picture's start: pictures that last longer than a frame are repeated, pictures shorter than a
// frame may be skipped. The clip runs until the last picture ends. Empty without pictures, with
// an invalid rate, or when the clip would have more than 50 million frames.
std::vector<int> picturesAtRate(const Timeline& timeline, Rate rate);

} // namespace morvane::plugins
