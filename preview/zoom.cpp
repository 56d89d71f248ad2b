/*
 * Fits a clip-sized picture into the window's picture area, or shows it at a fixed scale, and maps
 * keys, menu texts and scale steps to zooms. At a fixed zoom the picture's place comes from an
 * offset from the area's top-left, and placeAlong clamps that offset on each placement. drag and
 * zoomAround store the offset already clamped, so placed, clipPoint, scale and draggable all agree
 * for the same picture and area.
 */
#include "preview/zoom.h"

#include "preview/frameimage.h"

#include <QKeySequence>
#include <algorithm>
#include <cmath>

namespace morvane::preview {

namespace {

// Fit also returns 1 here, and every caller deals with Fit before it uses the factor.
double factor(Zoom zoom)
{
    switch (zoom) {
    case Zoom::Half:
        return 0.5;
    case Zoom::Two:
        return 2;
    case Zoom::Four:
        return 4;
    case Zoom::One:
    case Zoom::Fit:
        break;
    }
    return 1;
}

QSize scaledSize(QSize picture, double scale)
{
    return QSize(std::max(1, static_cast<int>(std::lround(picture.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(picture.height() * scale))));
}

// Along one axis: centred when the picture fits, else kept so that no edge comes inside.
int placeAlong(int offset, int size, int room)
{
    // For example, an 800-pixel picture in a 500-pixel room may only lie from -300 to 0: an offset
    // of 50 becomes 0 and -400 becomes -300. A 300-pixel picture lies at 100 whatever the offset.
    if (size <= room)
        return (room - size) / 2;
    return std::clamp(offset, room - size, 0);
}

} // namespace

QList<Zoom> allZooms()
{
    return {Zoom::Fit, Zoom::Half, Zoom::One, Zoom::Two, Zoom::Four};
}

// Digits, as the scale reads: 1 for 1:1, 2 for 2:1, 4 for 4:1, 5 for 50 %, and 0 for no fixed
// scale. None of them is taken by the window's other keys.
QKeyCombination zoomKey(Zoom zoom)
{
    switch (zoom) {
    case Zoom::Fit:
        return Qt::Key_0;
    case Zoom::Half:
        return Qt::Key_5;
    case Zoom::One:
        return Qt::Key_1;
    case Zoom::Two:
        return Qt::Key_2;
    case Zoom::Four:
        return Qt::Key_4;
    }
    return Qt::Key_unknown;
}

QString zoomMenuText(Zoom zoom)
{
    QString what;
    switch (zoom) {
    case Zoom::Fit:
        what = QStringLiteral("适应窗口");
        break;
    case Zoom::Half:
        what = QStringLiteral("缩小到 1:2");
        break;
    case Zoom::One:
        what = QStringLiteral("原始大小 1:1");
        break;
    case Zoom::Two:
        what = QStringLiteral("放大到 2:1");
        break;
    case Zoom::Four:
        what = QStringLiteral("放大到 4:1");
        break;
    }
    return QStringLiteral("%1 (%2)").arg(what, QKeySequence(zoomKey(zoom)).toString());
}

std::optional<Zoom> zoomForKey(QKeyCombination key)
{
    // From the keypad too: its digits come with the keypad's modifier.
    const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
    // Other modifiers are kept, so Ctrl+1 matches no zoom, since no zoomKey carries a modifier.
    for (const Zoom zoom : allZooms()) {
        if (plain == zoomKey(zoom))
            return zoom;
    }
    return std::nullopt;
}

std::optional<Zoom> zoomStep(double scale, bool larger)
{
    const Zoom steps[] = {Zoom::Half, Zoom::One, Zoom::Two, Zoom::Four};
    if (larger) {
        for (const Zoom zoom : steps) {
            // The 0.1% margin stops a scale that is already on a step, or a hair off it, from
            // returning that same step. From 1 the next step up is Two, from a fitted 3 it is
            // Four, and from 4 there is none.
            if (factor(zoom) > scale * 1.001)
                return zoom;
        }
        return std::nullopt;
    }
    for (auto it = std::rbegin(steps); it != std::rend(steps); ++it) {
        if (factor(*it) < scale * 0.999)
            return *it;
    }
    return std::nullopt;
}

QRect ZoomView::placed(QSize picture, QRect area) const
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // For example, 1920x1080 in a 960x960 area becomes 960x540, with its top at 210.
    if (m_zoom == Zoom::Fit) {
        QRect target(QPoint(), picture.scaled(area.size(), Qt::KeepAspectRatio));
        target.moveCenter(area.center());
        return target;
    }
    const QSize size = scaledSize(picture, factor(m_zoom));
    // With no stored offset the picture starts centred. The offset is negative when the picture is
    // larger than the area.
    const QPoint offset = m_offsetSet ? m_offset
                                      : QPoint((area.width() - size.width()) / 2,
                                               (area.height() - size.height()) / 2);
    return QRect(area.topLeft() + QPoint(placeAlong(offset.x(), size.width(), area.width()),
                                         placeAlong(offset.y(), size.height(), area.height())),
                 size);
}

std::optional<QPoint> ZoomView::clipPoint(QPoint at, QSize picture, QRect area) const
{
    const QRect target = placed(picture, area);
    // Both tests are needed because at a fixed zoom the target can reach past the area, and points
    // out there are not on screen.
    if (!target.contains(at) || !area.contains(at))
        return std::nullopt;
    // The pixel the picture shows there.
    return QPoint(nearestClipPixel(at.x() - target.left(), target.width(), picture.width()),
                  nearestClipPixel(at.y() - target.top(), target.height(), picture.height()));
}

void ZoomView::drag(QPoint by, QSize picture, QRect area)
{
    if (m_zoom == Zoom::Fit)
        return;
    // The drag starts from the current clamped place rather than m_offset, so a first drag moves
    // the picture from its centred place.
    m_offset = placed(picture, area).topLeft() - area.topLeft() + by;
    m_offsetSet = true;
    // Kept within bounds now, so that a drag past the edge does not have to be undone first.
    m_offset = placed(picture, area).topLeft() - area.topLeft();
}

void ZoomView::zoomAround(Zoom zoom, QPoint anchor, QSize picture, QRect area)
{
    const QRect before = placed(picture, area);
    const double oldScale = scale(picture, area);
    m_zoom = zoom;
    if (zoom == Zoom::Fit || before.isEmpty()) {
        m_offsetSet = false;
        return;
    }
    // The clip point under the anchor, in clip pixels, stays under it.
    const double clipX = (anchor.x() - before.left()) / oldScale;
    const double clipY = (anchor.y() - before.top()) / oldScale;
    const double newScale = factor(zoom);
    // For example, at 1:1 with the picture's left on the area's left at 0, an anchor at x 100
    // gives clip x 100. At Two the offset is 100 - 200 = -100, which puts clip x 100 back at 200 -
    // 100 = 100. The clamp below can still shift it near an edge.
    m_offset = QPoint(static_cast<int>(std::lround(anchor.x() - area.left() - clipX * newScale)),
                      static_cast<int>(std::lround(anchor.y() - area.top() - clipY * newScale)));
    m_offsetSet = true;
    m_offset = placed(picture, area).topLeft() - area.topLeft();
}

double ZoomView::scale(QSize picture, QRect area) const
{
    const QRect target = placed(picture, area);
    if (target.isEmpty() || picture.isEmpty())
        return 1;
    // This comes from the rounded placed width, so it can differ slightly from factor; at Fit it
    // is whatever the area allows.
    return static_cast<double>(target.width()) / picture.width();
}

bool ZoomView::draggable(QSize picture, QRect area) const
{
    const QRect target = placed(picture, area);
    return m_zoom != Zoom::Fit &&
           (target.width() > area.width() || target.height() > area.height());
}

} // namespace morvane::preview
