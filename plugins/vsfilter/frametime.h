#pragma once

#include <QtGlobal>

namespace morvane::vsfilter {

// When frame `frame` starts, in whole milliseconds rounded down, at num/den frames a second.
// Subtitle times are whole milliseconds, so a frame shows an event exactly when this time is
// within [start, end): at 25 fps an event from 1.000 s to 4.000 s is on frames 25 to 99.
qint64 frameStartMs(int frame, unsigned num, unsigned den);

} // namespace morvane::vsfilter
