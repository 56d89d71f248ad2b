/*
 * Turns a parsed .idx and the bytes of its .sub into masks for any moment. create reads the packet
 * of each listed picture, decodes it once to learn when it shows, and keeps only the packet and
 * its span, sorted by start time. masksAt finds the picture covering a time through shownAt,
 * decodes it again only when that picture changes, and makeMasks splits it into one mask per
 * visible colour, scaled to the clip. The masks point into m_planes, so the two are cleared and
 * refilled together.
 */
#include "plugins/vsfilter/vobsubrenderer.h"

#include "plugins/vsfilter/programstream.h"

#include <algorithm>
#include <limits>

namespace morvane::vsfilter {
namespace {

constexpr qint64 openEnded = std::numeric_limits<qint64>::max();
// Pictures overlapping one another are rare; this many back are looked at for one still showing.
constexpr int overlapsLookedAt = 8;

// Where source coordinate `at` of a side `from` long lands on a side `to` long.
qint64 scaled(qint64 at, int from, int to)
{
    // 360 on a side 720 long lands at 360 * 1920 / 720 = 960 on a side 1920 long.
    return at * to / from;
}

} // namespace

std::unique_ptr<VobSubRenderer> VobSubRenderer::create(const VobSubIndex& index, QByteArrayView sub,
                                                       int width, int height, QString& error)
{
    std::unique_ptr<VobSubRenderer> renderer(new VobSubRenderer);
    renderer->m_index = index;
    renderer->m_width = width;
    renderer->m_height = height;
    renderer->m_decoder = SubpictureDecoder::create(index.palette);
    if (!renderer->m_decoder) {
        error = QStringLiteral("FFmpeg has no DVD subtitle decoder");
        return nullptr;
    }
    QString firstFault;
    const auto& entries = index.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        QByteArray packet;
        Subpicture picture;
        // A picture that cannot be read or decoded is skipped; only the first such fault is kept,
        // to explain an empty result.
        QString fault = readSubpicture(sub, entries[i].filePosition, index.streamIndex, packet);
        if (fault.isEmpty() && !renderer->m_decoder->decode(packet, picture))
            fault = QStringLiteral("a subtitle picture in the .sub cannot be decoded");
        if (!fault.isEmpty()) {
            if (firstFault.isEmpty())
                firstFault = fault;
            continue;
        }
        const qint64 next = i + 1 < entries.size() ? entries[i + 1].timeMs : openEnded;
        const qint64 start = entries[i].timeMs + picture.startMs;
        // Picture times count from the entry's time, and a negative end means it shows until the
        // next listed entry. Entry 10000, start 200, no end and next entry 14000 give [10200,
        // 14000).
        const qint64 end = picture.endMs >= 0 ? entries[i].timeMs + picture.endMs : next;
        // A span of zero or negative length is dropped.
        if (end > start)
            renderer->m_shown.push_back(Shown{start, end, packet});
    }
    if (renderer->m_shown.empty()) {
        error = firstFault.isEmpty() ? QStringLiteral("the .sub shows nothing") : firstFault;
        return nullptr;
    }
    // Adding picture.startMs can reorder pictures, so they are sorted again for shownAt's binary
    // search.
    std::stable_sort(renderer->m_shown.begin(), renderer->m_shown.end(),
                     [](const Shown& a, const Shown& b) { return a.startMs < b.startMs; });
    return renderer;
}

int VobSubRenderer::shownAt(qint64 ms) const
{
    const auto after = std::upper_bound(m_shown.begin(), m_shown.end(), ms,
                                        [](qint64 t, const Shown& s) { return t < s.startMs; });
    // i is the last picture starting at or before ms. With [1000, 3000) and [2000, 2500), at 2600
    // the second has ended, so the first, index 0, is returned.
    int i = int(after - m_shown.begin()) - 1;
    for (int looked = 0; i >= 0 && looked < overlapsLookedAt; --i, ++looked)
        if (ms < m_shown[size_t(i)].endMs)
            return i;
    return -1;
}

const std::vector<AlphaMask>& VobSubRenderer::masksAt(qint64 ms)
{
    const int shown = shownAt(ms);
    // The same picture, or none again, reuses the masks already made, so nothing is decoded twice
    // in a row.
    if (shown == m_current)
        return m_masks;
    m_current = shown;
    m_masks.clear();
    m_planes.clear();
    Subpicture picture;
    // A failed decode still sets m_current, so it is not retried until another picture shows.
    if (shown >= 0 && m_decoder->decode(m_shown[size_t(shown)].packet, picture))
        makeMasks(picture);
    return m_masks;
}

// One mask a colour, scaled by nearest neighbour where the clip's size is not the .idx's.
void VobSubRenderer::makeMasks(const Subpicture& picture)
{
    const int fromW = m_index.width;
    const int fromH = m_index.height;
    const qint64 left = qint64(m_index.originX) + picture.x;
    const qint64 top = qint64(m_index.originY) + picture.y;
    // Only the part inside the clip is made: a tiny .idx size must not blow a picture up.
    const int x0 = int(std::max<qint64>(0, scaled(left, fromW, m_width)));
    const int y0 = int(std::max<qint64>(0, scaled(top, fromH, m_height)));
    const int width =
        int(std::min<qint64>(m_width, scaled(left + picture.width, fromW, m_width)) - x0);
    const int height =
        int(std::min<qint64>(m_height, scaled(top + picture.height, fromH, m_height)) - y0);
    if (width <= 0 || height <= 0)
        return;
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] =
            std::clamp(int(qint64(x0 + x) * fromW / m_width - left), 0, picture.width - 1);
    for (int colour = 0; colour < 4; ++colour) {
        const std::uint32_t argb = picture.colours[size_t(colour)];
        // A colour with zero alpha is left out.
        if ((argb >> 24) == 0)
            continue;
        std::vector<std::uint8_t> plane(size_t(width) * size_t(height));
        bool any = false;
        for (int y = 0; y < height; ++y) {
            const int row =
                std::clamp(int(qint64(y0 + y) * fromH / m_height - top), 0, picture.height - 1);
            const std::uint8_t* source = picture.indices.data() + size_t(row) * picture.width;
            std::uint8_t* target = plane.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x) {
                if (source[columns[size_t(x)]] == colour) {
                    target[x] = 255;
                    any = true;
                }
            }
        }
        if (!any)
            continue;
        // The pointer stays good after the plane is moved into m_planes, because moving a vector
        // hands over its buffer, even when m_planes grows.
        m_masks.push_back(AlphaMask{x0, y0, width, height, width, plane.data(),
                                    std::uint8_t(argb >> 16), std::uint8_t(argb >> 8),
                                    std::uint8_t(argb), std::uint8_t(argb >> 24)});
        m_planes.push_back(std::move(plane));
    }
}

} // namespace morvane::vsfilter
