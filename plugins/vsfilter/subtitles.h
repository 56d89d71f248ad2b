#pragma once

#include "plugins/vsfilter/overlay.h"

#include <QtGlobal>
#include <vector>

namespace morvane::vsfilter {

// Subtitles ready to draw on pictures of the size they were made for.
class Subtitles
{
public:
    virtual ~Subtitles() = default;
    // What shows at `ms`, bottom first; empty when nothing does. The masks hold until the next
    // call.
    virtual const std::vector<AlphaMask>& masksAt(qint64 ms) = 0;
};

} // namespace morvane::vsfilter
