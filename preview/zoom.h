#pragma once

#include <QKeyCombination>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

namespace morvane::preview {

// How large the picture window shows the picture: fitted to the window (as it opens), or at a
// fixed scale, the picture's pixels shown as squares of 2x2 or 4x4 screen pixels, or halved.
enum class Zoom { Fit, Half, One, Two, Four };

// Every zoom, in the order the menu lists them.
QList<Zoom> allZooms();
// The key that chooses `zoom`, and the menu's text for it with the key.
QKeyCombination zoomKey(Zoom zoom);
QString zoomMenuText(Zoom zoom);
// The zoom `key` chooses, none for other keys.
std::optional<Zoom> zoomForKey(QKeyCombination key);
// The next fixed scale up or down from `scale` (the window's scale now, fitted or not), for
// Ctrl+wheel and the keys + and -; none past the largest or the smallest.
std::optional<Zoom> zoomStep(double scale, bool larger);

// Where the picture lies in the window's picture area at a zoom, and which part is in sight.
class ZoomView
{
public:
    void setZoom(Zoom zoom) { m_zoom = zoom; }
    Zoom zoom() const { return m_zoom; }
    // The picture's place in `area`, `picture` being its size in clip pixels: fitted, it keeps
    // its shape, centred with bars beside it; at a fixed scale it is centred when it fits, and
    // otherwise lies where the user dragged it, its edges never inside the area.
    QRect placed(QSize picture, QRect area) const;
    // The clip pixel under window point `at`, none off the picture.
    std::optional<QPoint> clipPoint(QPoint at, QSize picture, QRect area) const;
    // Moves the picture by `by` when it is larger than the area, its edges kept outside.
    void drag(QPoint by, QSize picture, QRect area);
    // Changes the zoom keeping the clip point under `anchor` (a window point) where it is.
    void zoomAround(Zoom zoom, QPoint anchor, QSize picture, QRect area);
    // The scale the picture is shown at in `area`.
    double scale(QSize picture, QRect area) const;
    // Whether the picture reaches past the area, so that a drag moves it.
    bool draggable(QSize picture, QRect area) const;

private:
    Zoom m_zoom = Zoom::Fit;
    // The picture's top-left corner from the area's, at a fixed scale larger than the area.
    QPoint m_offset;
    bool m_offsetSet = false;
};

} // namespace morvane::preview
