#pragma once

#include "plugins/vsfilter/framebuffer.h"
#include "plugins/vsfilter/overlay.h"

namespace morvane::vsfilter {

// Lays the mask's colour over the frame, in the frame's own format. The parts of the mask that
// fall outside the frame are left out. YUV colours are BT.601 with video levels, as a script's
// ConvertToYV12() and ConvertToYUY2() make them and ConvertToRGB() reads them back; chroma takes
// the mean coverage of the pixels that share it.
void blend(const AlphaMask& mask, FrameBuffer& frame);

} // namespace morvane::vsfilter
