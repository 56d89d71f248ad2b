#include "plugins/dgdecode/retime.h"

#include <cmath>
#include <numeric>

namespace morvane::plugins {

namespace {

constexpr int64_t microRate = 1000000;
// Below what double arithmetic on times of a few hours can tell apart.
constexpr double epsilon = 1e-9;
// More than a day at 500 frames a second: a rate typed wrong, not a clip to make.
constexpr double maxFrames = 5e7;

} // namespace

Rate rateFromFps(double fps)
{
    if (!(fps > 0) || fps > 1e6)
        return {0, 1};
    const int64_t num = std::llround(fps * microRate);
    if (num <= 0)
        return {0, 1};
    const int64_t divisor = std::gcd(num, microRate);
    return {num / divisor, microRate / divisor};
}

std::vector<int> picturesAtRate(const Timeline& timeline, Rate rate)
{
    std::vector<int> result;
    if (timeline.starts.empty() || rate.num <= 0 || rate.den <= 0)
        return result;
    const double first = timeline.starts.front();
    const double slack = timeline.slack + epsilon;
    const double length = timeline.end - first - slack;
    // Frame n exists while n / rate < length: a frame that would start as the last picture ends
    // has nothing left to show.
    const double frames = std::max(1.0, std::ceil(length * double(rate.num) / double(rate.den)));
    if (frames > maxFrames)
        return result;
    result.reserve(static_cast<size_t>(frames));
    size_t picture = 0;
    for (int64_t n = 0; n < int64_t(frames); ++n) {
        const double time = first + double(n) * double(rate.den) / double(rate.num);
        while (picture + 1 < timeline.starts.size() && timeline.starts[picture + 1] <= time + slack)
            ++picture;
        result.push_back(static_cast<int>(picture));
    }
    return result;
}

} // namespace morvane::plugins
