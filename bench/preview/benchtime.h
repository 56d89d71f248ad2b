#pragma once

// The clock and the middle value that the preview's benchmarks time by. Times are read from
// std::chrono::steady_clock, which the preview's own stamps (`paintedat`, `zoom`) read too.

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace morvane::bench {

using Clock = std::chrono::steady_clock;

// The middle of `values`, the mean of the two middle ones for an even count; 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Now, in microseconds of the clock's own epoch, as the preview's stamps give it.
inline long long nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Lets the window system finish with the last picture before the next key: a user looks at a
// picture before pressing one, and a key sent a tenth of a millisecond after a picture would time
// the server still reading it, which no user meets.
inline void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

} // namespace morvane::bench
