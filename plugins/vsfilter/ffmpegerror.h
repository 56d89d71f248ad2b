#pragma once

#include <QString>

namespace morvane::vsfilter {

// FFmpeg's own words for one of its error codes.
QString ffmpegError(int code);

} // namespace morvane::vsfilter
