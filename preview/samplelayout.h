#pragma once

#include "avsapi/avisynth_c.h"

#include <QAudioFormat>

namespace morvane::preview {

// How a clip's samples become what is played: 16-bit and float samples go out as they are,
// 8-bit ones as 16-bit, 24- and 32-bit integers as float. Invalid for clips without sound and
// for sample types we do not know, which then play silently.
struct SampleLayout
{
    int sourceType = 0;  // the clip's avsSample* type
    int sourceBytes = 0; // bytes of one source sample of one channel
    QAudioFormat format; // what goes to the output
    bool isValid() const { return format.isValid(); }
    int sourceFrameBytes() const { return sourceBytes * format.channelCount(); }
};
SampleLayout sampleLayout(const AVS_VideoInfo& info);

// Converts `frames` sample frames of the source type in `source` to the output format in `out`.
void convertSamples(const SampleLayout& layout, const char* source, qint64 frames, char* out);

} // namespace morvane::preview
