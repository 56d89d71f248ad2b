#include "plugins/vsfilter/textrenderer.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <ass/ass.h>
}

namespace morvane::vsfilter {
namespace {

// The default style's layout height and letter size: 20 of 288 lines, as the usual default has.
constexpr int layoutHeight = 288;
constexpr int fontSize = 20;

// libass reports on standard error by default; a plug-in inside the preview has no one there.
void dropMessage(int, const char*, va_list, void*) {}

} // namespace

QByteArray defaultStyleHeader(int width, int height)
{
    const int layoutWidth =
        std::max(1, int(std::lround(double(layoutHeight) * width / std::max(1, height))));
    return QByteArray("[Script Info]\n"
                      "ScriptType: v4.00+\n"
                      "WrapStyle: 0\n"
                      "ScaledBorderAndShadow: yes\n"
                      "PlayResX: ") +
           QByteArray::number(layoutWidth) + "\nPlayResY: " + QByteArray::number(layoutHeight) +
           "\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
           "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
           "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
           "Style: Default,sans-serif," +
           QByteArray::number(fontSize) +
           ",&H00FFFFFF,&H0000FFFF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,2,1,2,15,15,"
           "12,1\n\n[Events]\n"
           // A script's own field list, as libass expects beside chunks: it reads a chunk's read
           // order and layer itself, then skips the list's first three fields (layer, start, end).
           "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";
}

std::unique_ptr<TextRenderer> TextRenderer::create(const TextSubtitles& subtitles, int width,
                                                   int height, QString& error)
{
    std::unique_ptr<TextRenderer> renderer(new TextRenderer);
    if (!renderer->load(subtitles, width, height)) {
        error = subtitles.isAssScript ? QStringLiteral("is not an ASS or SSA script")
                                      : QStringLiteral("cannot be shown");
        return nullptr;
    }
    return renderer;
}

bool TextRenderer::load(const TextSubtitles& subtitles, int width, int height)
{
    m_library = ass_library_init();
    if (!m_library)
        return false;
    ass_set_message_cb(m_library, &dropMessage, nullptr);
    // Fonts embedded in a script are its own to use.
    ass_set_extract_fonts(m_library, 1);
    if (subtitles.isAssScript) {
        QByteArray script = subtitles.assScript;
        m_track = ass_read_memory(m_library, script.data(), size_t(script.size()), nullptr);
    } else if ((m_track = ass_new_track(m_library))) {
        QByteArray header = defaultStyleHeader(width, height);
        ass_process_codec_private(m_track, header.data(), int(header.size()));
        // Every event is new: libass's check for repeated ones only costs time here.
        ass_set_check_readorder(m_track, 0);
        for (const SubtitleEvent& event : subtitles.events) {
            QByteArray chunk = event.chunk;
            ass_process_chunk(m_track, chunk.data(), int(chunk.size()), event.startMs,
                              event.durationMs);
        }
    }
    if (!m_track)
        return false;
    m_renderer = ass_renderer_init(m_library);
    if (!m_renderer)
        return false;
    ass_set_frame_size(m_renderer, width, height);
    ass_set_storage_size(m_renderer, width, height);
    ass_set_fonts(m_renderer, nullptr, "sans-serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    return true;
}

TextRenderer::~TextRenderer()
{
    if (m_track)
        ass_free_track(m_track);
    if (m_renderer)
        ass_renderer_done(m_renderer);
    if (m_library)
        ass_library_done(m_library);
}

const std::vector<AlphaMask>& TextRenderer::masksAt(qint64 ms)
{
    m_masks.clear();
    for (const ASS_Image* image = ass_render_frame(m_renderer, m_track, ms, nullptr); image;
         image = image->next) {
        const std::uint32_t colour = image->color;
        m_masks.push_back(AlphaMask{image->dst_x, image->dst_y, image->w, image->h, image->stride,
                                    image->bitmap, std::uint8_t(colour >> 24),
                                    std::uint8_t(colour >> 16), std::uint8_t(colour >> 8),
                                    std::uint8_t(255 - (colour & 0xFF))});
    }
    return m_masks;
}

} // namespace morvane::vsfilter
