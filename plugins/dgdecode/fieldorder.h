#pragma once

// Which pictures make each frame of a DVD project: with pulldown honoured, the pictures' fields
// laid out in the order the flags show them (a repeated first field shown again) and taken two
// by two; otherwise one frame a picture.

#include "plugins/dgdecode/d2vproject.h"

#include <vector>

namespace morvane::plugins {

// A frame's two fields, by picture number; the same picture twice for a whole picture.
struct FrameFields
{
    int top = 0;
    int bottom = 0;
    bool operator==(const FrameFields&) const = default;
};

std::vector<FrameFields> framesOf(const D2vProject& project);

} // namespace morvane::plugins
