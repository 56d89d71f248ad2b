#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;

namespace morvane::vsfilter {

// A DVD subtitle picture as FFmpeg decodes it: palette indices and their colours, with the
// times it shows relative to its time stamp.
struct Subpicture
{
    int x = 0; // in the .idx's picture size
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;      // width * height
    std::array<std::uint32_t, 4> colours{}; // 0xAARRGGBB, alpha 0 for transparent
    qint64 startMs = 0;
    qint64 endMs = -1; // -1 until the next picture
};

// FFmpeg's DVD subtitle decoder with the .idx's palette.
class SubpictureDecoder
{
public:
    // Null when FFmpeg has no DVD subtitle decoder.
    static std::unique_ptr<SubpictureDecoder> create(const std::array<std::uint32_t, 16>& palette);
    ~SubpictureDecoder();
    SubpictureDecoder(const SubpictureDecoder&) = delete;
    SubpictureDecoder& operator=(const SubpictureDecoder&) = delete;

    // False when the bytes hold no picture.
    bool decode(const QByteArray& packet, Subpicture& picture);

private:
    SubpictureDecoder() = default;
    AVCodecContext* m_codec = nullptr;
};

} // namespace morvane::vsfilter
