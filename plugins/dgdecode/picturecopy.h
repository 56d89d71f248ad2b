#pragma once

// A decoded picture into an AviSynth frame of the same size and layout.

#include "avsapi/avisynth_c.h"
#include "plugins/dgdecode/ffmsfile.h"

namespace morvane::plugins {

// AviSynth's pixel_type for the layout.
int avsPixelType(PictureFormat format);

// Copies every plane; RGB rows go bottom-up, as AviSynth keeps them.
void copyPicture(const FFMS_Frame& picture, PictureFormat format, AVS_VideoFrame* frame);

} // namespace morvane::plugins
