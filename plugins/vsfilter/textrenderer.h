#pragma once

#include "plugins/vsfilter/overlay.h"
#include "plugins/vsfilter/subtitles.h"
#include "plugins/vsfilter/textsubtitles.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct ass_library;
struct ass_renderer;
struct ass_track;

namespace morvane::vsfilter {

// The script header that events of formats without styles of their own are shown with: white
// text with a black outline, at the bottom centre, its size a share of the picture's height.
// The layout's width follows the picture's shape, so that no picture stretches the letters.
QByteArray defaultStyleHeader(int width, int height);

// Subtitles drawn by libass, for pictures of one size; fonts come through fontconfig, which also
// finds a font for every character the named one lacks.
class TextRenderer : public Subtitles
{
public:
    // Null, with the reason in `error`, when libass cannot take the subtitles.
    static std::unique_ptr<TextRenderer> create(const TextSubtitles& subtitles, int width,
                                                int height, QString& error);
    ~TextRenderer() override;
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The masks point into libass's memory.
    const std::vector<AlphaMask>& masksAt(qint64 ms) override;

private:
    TextRenderer() = default;
    bool load(const TextSubtitles& subtitles, int width, int height);

    ass_library* m_library = nullptr;
    ass_renderer* m_renderer = nullptr;
    ass_track* m_track = nullptr;
    std::vector<AlphaMask> m_masks;
};

} // namespace morvane::vsfilter
