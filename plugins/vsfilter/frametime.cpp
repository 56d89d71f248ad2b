/*
 * Gives a frame's start in whole milliseconds, rounded down; a zero rate gives 0.
 */
#include "plugins/vsfilter/frametime.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace morvane::vsfilter {

qint64 frameStartMs(int frame, unsigned num, unsigned den)
{
    if (num == 0)
        return 0;
    return av_rescale_rnd(frame, std::int64_t(den) * 1000, num, AV_ROUND_DOWN);
}

} // namespace morvane::vsfilter
