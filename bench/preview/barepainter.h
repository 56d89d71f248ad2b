#pragma once

#include <QBackingStore>
#include <QImage>
#include <QWindow>

namespace morvane::bench {

// The step benchmark's second yardstick: a window with nothing in it but the picture, painted
// through a backing store as the preview's is, so that what handing a picture to the window
// system costs on this machine shows apart from what the preview adds. No protocol, no title,
// no slider.
class BarePainter : public QWindow
{
public:
    explicit BarePainter(QSize size);

    // Shows the window and waits until it is on screen; false after 10 s without.
    bool showAndWait();
    // What the preview does while idle after a picture: waits for the window system to have
    // read the last one. Not timed, as it is not in the preview.
    void prepare();
    // The window's pixels for the picture, upright Format_RGB32 rows; then `hand` gives them to
    // the window system.
    QImage* begin();
    void hand();
    // Waits until the X server has carried out everything asked of it so far, the last picture's
    // hand-over included: one round trip on the window's own connection, which the server answers
    // in order. False where the window system is not X11.
    bool waitUntilServerDone();

private:
    QBackingStore m_store;
};

} // namespace morvane::bench
