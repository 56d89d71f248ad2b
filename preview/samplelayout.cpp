/*
 * Turns an AviSynth clip's audio header into a Qt output format, and converts raw source samples
 * into that format. sampleLayout checks the header and picks the output format. convertSamples
 * relies on the layout's sourceType and channel count to decide how to read the source bytes. So
 * the layout must come from sampleLayout before any conversion.
 */
#include "preview/samplelayout.h"

#include <cstdint>
#include <cstring>

namespace morvane::preview {

namespace {

// Returns the size of one channel's sample for each handled type. Zero marks a type with no
// handling, which sampleLayout treats as a clip to reject.
int sourceBytes(int sampleType)
{
    switch (sampleType) {
    case avsSampleInt8:
        return 1;
    case avsSampleInt16:
        return 2;
    case avsSampleInt24:
        return 3;
    case avsSampleInt32:
    case avsSampleFloat:
        return 4;
    default:
        return 0;
    }
}

} // namespace

SampleLayout sampleLayout(const AVS_VideoInfo& info)
{
    // A default layout has an invalid format, so every early return below gives isValid() false.
    SampleLayout layout;
    const int bytes = sourceBytes(info.sample_type);
    // Beyond these the header is nonsense rather than a clip we could play.
    if (bytes == 0 || info.audio_samples_per_second <= 0 ||
        info.audio_samples_per_second > 768000 || info.nchannels <= 0 || info.nchannels > 32 ||
        info.num_audio_samples <= 0)
        return layout;
    layout.sourceType = info.sample_type;
    layout.sourceBytes = bytes;
    layout.format.setSampleRate(info.audio_samples_per_second);
    layout.format.setChannelCount(info.nchannels);
    // Only 8- and 16-bit integers go out as Int16; 24-bit, 32-bit integer and float sources all go
    // out as Float.
    const bool toInt16 = info.sample_type == avsSampleInt8 || info.sample_type == avsSampleInt16;
    layout.format.setSampleFormat(toInt16 ? QAudioFormat::Int16 : QAudioFormat::Float);
    return layout;
}

void convertSamples(const SampleLayout& layout, const char* source, qint64 frames, char* out)
{
    // This counts single-channel samples. The source must hold count * sourceBytes bytes, and out
    // must hold count * 2 bytes (Int16) or count * 4 bytes (Float).
    const qint64 count = frames * layout.format.channelCount();
    const auto* in = reinterpret_cast<const unsigned char*>(source);
    switch (layout.sourceType) {
    case avsSampleInt8: {
        auto* samples = reinterpret_cast<int16_t*>(out);
        for (qint64 i = 0; i < count; ++i)
            samples[i] = static_cast<int16_t>((in[i] - 128) * 256);
        return;
    }
    case avsSampleInt24: {
        auto* samples = reinterpret_cast<float*>(out);
        for (qint64 i = 0; i < count; ++i, in += 3) {
            // Into the top of a 32-bit word, so that the sign comes along.
            const auto word = static_cast<int32_t>(static_cast<uint32_t>(in[0]) << 8 |
                                                   static_cast<uint32_t>(in[1]) << 16 |
                                                   static_cast<uint32_t>(in[2]) << 24);
            // Dividing by 2^31 puts the value in [-1, 1). For example, bytes 00 00 80 give the
            // word 0x80000000, which is -2147483648 and so -1.0.
            samples[i] = static_cast<float>(word) / 2147483648.0f;
        }
        return;
    }
    case avsSampleInt32: {
        auto* samples = reinterpret_cast<float*>(out);
        for (qint64 i = 0; i < count; ++i) {
            int32_t word = 0;
            // memcpy reads the word whatever the alignment of source + i * 4.
            std::memcpy(&word, source + i * 4, 4);
            samples[i] = static_cast<float>(word) / 2147483648.0f;
        }
        return;
    }
    default:
        // Int16 and Float sources already match the output format, so a plain byte copy of count
        // samples of sourceBytes each is enough.
        std::memcpy(out, source, static_cast<size_t>(count * layout.sourceBytes));
    }
}

} // namespace morvane::preview
