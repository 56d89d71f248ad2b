#pragma once

#include "plugins/vsfilter/overlay.h"
#include "plugins/vsfilter/subpicturedecoder.h"
#include "plugins/vsfilter/subtitles.h"
#include "plugins/vsfilter/vobsubindex.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

namespace morvane::vsfilter {

// The pictures of a VobSub pair at their times, scaled from the .idx's picture size to the
// clip's. Each picture is decoded when it is first shown, and kept while it shows.
class VobSubRenderer : public Subtitles
{
public:
    // Null, with the reason in `error`, when the .sub holds none of the pictures the .idx lists.
    // Pictures that cannot be read are left out.
    static std::unique_ptr<VobSubRenderer> create(const VobSubIndex& index, QByteArrayView sub,
                                                  int width, int height, QString& error);

    const std::vector<AlphaMask>& masksAt(qint64 ms) override;

private:
    struct Shown
    {
        qint64 startMs;
        qint64 endMs;
        QByteArray packet;
    };

    VobSubRenderer() = default;
    int shownAt(qint64 ms) const;
    void makeMasks(const Subpicture& picture);

    VobSubIndex m_index;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<SubpictureDecoder> m_decoder;
    std::vector<Shown> m_shown; // by start time
    int m_current = -1;
    std::vector<std::vector<std::uint8_t>> m_planes;
    std::vector<AlphaMask> m_masks;
};

} // namespace morvane::vsfilter
