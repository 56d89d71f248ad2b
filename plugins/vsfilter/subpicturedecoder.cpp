/*
 * Wraps FFmpeg's DVD subtitle decoder. create opens the decoder with the .idx palette given as its
 * palette option. decode feeds one gathered subpicture as a single packet and copies the first
 * usable bitmap rectangle into a Subpicture. The object owns the decoder context and frees it when
 * destroyed.
 */
#include "plugins/vsfilter/subpicturedecoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

namespace morvane::vsfilter {
namespace {

// The palette option is 16 six-digit hex colours joined by commas, with the top byte dropped.
// 0xFF102030 becomes 102030, and 0xA becomes 00000a.
QByteArray paletteOption(const std::array<std::uint32_t, 16>& palette)
{
    QByteArray text;
    for (std::uint32_t colour : palette) {
        if (!text.isEmpty())
            text += ", ";
        text += QByteArray::number(colour & 0xFFFFFF, 16).rightJustified(6, '0');
    }
    return text;
}

void take(const AVSubtitle& subtitle, const AVSubtitleRect& rect, Subpicture& picture)
{
    picture.x = rect.x;
    picture.y = rect.y;
    picture.width = rect.w;
    picture.height = rect.h;
    // Copies row by row because the decoder's rows lie linesize bytes apart, which can be more
    // than the width. The copy is packed at width bytes a row.
    picture.indices.resize(size_t(rect.w) * size_t(rect.h));
    for (int row = 0; row < rect.h; ++row)
        std::memcpy(picture.indices.data() + size_t(row) * size_t(rect.w),
                    rect.data[0] + ptrdiff_t(row) * rect.linesize[0], size_t(rect.w));
    picture.colours = {};
    // A rectangle with fewer than four colours leaves the rest zero, which counts as transparent
    // because of the reset just above.
    const int colours = std::min(rect.nb_colors, 4);
    std::memcpy(picture.colours.data(), rect.data[1], sizeof(std::uint32_t) * size_t(colours));
    picture.startMs = subtitle.start_display_time;
    // An end no later than the start, or UINT32_MAX, means the packet gave no end.
    picture.endMs = subtitle.end_display_time > subtitle.start_display_time &&
                            subtitle.end_display_time != UINT32_MAX
                        ? qint64(subtitle.end_display_time)
                        : -1;
}

} // namespace

std::unique_ptr<SubpictureDecoder>
SubpictureDecoder::create(const std::array<std::uint32_t, 16>& palette)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!codec)
        return nullptr;
    // Built with new because the private constructor is out of make_unique's reach.
    std::unique_ptr<SubpictureDecoder> decoder(new SubpictureDecoder);
    decoder->m_codec = avcodec_alloc_context3(codec);
    if (!decoder->m_codec)
        return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "palette", paletteOption(palette).constData(), 0);
    const int result = avcodec_open2(decoder->m_codec, codec, &options);
    av_dict_free(&options);
    // On any failure the destructor frees whatever context was allocated.
    return result < 0 ? nullptr : std::move(decoder);
}

SubpictureDecoder::~SubpictureDecoder()
{
    avcodec_free_context(&m_codec);
}

bool SubpictureDecoder::decode(const QByteArray& packet, Subpicture& picture)
{
    AVPacket* avPacket = av_packet_alloc();
    if (!avPacket || av_new_packet(avPacket, int(packet.size())) < 0) {
        av_packet_free(&avPacket);
        return false;
    }
    std::memcpy(avPacket->data, packet.constData(), size_t(packet.size()));
    // Each packet is whole: nothing of a damaged one may be kept to join the next.
    avcodec_flush_buffers(m_codec);
    AVSubtitle subtitle{};
    int got = 0;
    const int result = avcodec_decode_subtitle2(m_codec, &subtitle, &got, avPacket);
    av_packet_free(&avPacket);
    // `got` stays 0 when the bytes held no complete subtitle.
    if (result < 0 || !got)
        return false;
    bool taken = false;
    // Only the first bitmap rectangle with both an index plane and a palette is taken.
    for (unsigned i = 0; i < subtitle.num_rects && !taken; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        if (rect->type == SUBTITLE_BITMAP && rect->w > 0 && rect->h > 0 && rect->data[0] &&
            rect->data[1]) {
            take(subtitle, *rect, picture);
            taken = true;
        }
    }
    // Freed whether or not a rectangle was taken; take has already copied all it needs.
    avsubtitle_free(&subtitle);
    return taken;
}

} // namespace morvane::vsfilter
