#pragma once

#include "bench/preview/barepainter.h"
#include "preview/avslibrary.h"
#include "preview/avsscript.h"

#include <QImage>
#include <QString>

namespace morvane::bench {

// The yardstick of the step and scrub benchmark: the engine's own time to make one frame ready
// for a window, with nothing else around it. It opens the script as the preview does (the same
// library, the same C interface, Import then ConvertToRGB32 when needed) and times fetching
// frame n and turning it into the window's pixels, upright Format_RGB32.
class BareRender
{
public:
    bool open(const QString& path, QString* error);
    const AVS_VideoInfo& info() const { return m_script->info(); }
    // Milliseconds to fetch and convert frame n; negative when the engine gives no frame.
    double time(int n);
    // The same, converting into `window` and handing the picture to the window system. When
    // `shown` is given, it gets the milliseconds until the server had also taken the picture in
    // (negative where that cannot be known).
    double timePainted(int n, BarePainter& window, double* shown = nullptr);

private:
    double timeInto(int n, BarePainter* window, double* shown = nullptr);

    preview::AvsLibrary m_library;
    std::unique_ptr<preview::AvsScript> m_script;
    preview::AvsFrame m_held; // the last frame, held as a window holds the one it shows
    QImage m_picture;
};

} // namespace morvane::bench
