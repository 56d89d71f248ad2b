#include "bench/preview/barerender.h"

#include <chrono>
#include <cstring>

namespace morvane::bench {

namespace {

// Bottom-up B, G, R, A rows into top-down 0xffRRGGBB: the least any window showing an AviSynth
// RGB32 frame has to do. Written here, not taken from the preview, so that the yardstick does
// not move when the preview's own conversion does. The fixed-size blocks are vectorised at -O2,
// where a loop of unknown length is not: a slow yardstick would flatter the preview.
void convert(const preview::BottomUpFrame& frame, QImage* picture)
{
    constexpr int block = 16;
    for (int y = 0; y < frame.height; ++y) {
        auto* target = reinterpret_cast<quint32*>(picture->scanLine(y));
        std::memcpy(target, frame.row(y), static_cast<size_t>(frame.width) * 4);
        int x = 0;
        for (; x + block <= frame.width; x += block) {
            for (int i = 0; i < block; ++i)
                target[x + i] |= 0xff000000u;
        }
        for (; x < frame.width; ++x)
            target[x] |= 0xff000000u;
    }
}

} // namespace

bool BareRender::open(const QString& path, QString* error)
{
    if (!m_library.load(error))
        return false;
    m_script = std::make_unique<preview::AvsScript>(m_library.api());
    if (!m_script->open(path, error))
        return false;
    m_picture = QImage(info().width, info().height, QImage::Format_RGB32);
    return true;
}

double BareRender::time(int n)
{
    return timeInto(n, nullptr);
}

double BareRender::timePainted(int n, BarePainter& window, double* shown)
{
    window.prepare();
    return timeInto(n, &window, shown);
}

double BareRender::timeInto(int n, BarePainter* window, double* shown)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    QString error;
    preview::AvsFrame frame = m_script->frame(n, &error);
    if (!frame.pixels().isValid())
        return -1;
    QImage* target = window ? window->begin() : &m_picture;
    if (!target || target->width() < frame.pixels().width ||
        target->height() < frame.pixels().height) {
        if (window)
            window->hand();
        return -1;
    }
    convert(frame.pixels(), target);
    if (window)
        window->hand();
    const Clock::time_point end = Clock::now();
    if (shown) {
        const bool known = window && window->waitUntilServerDone();
        *shown =
            known ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1;
    }
    m_held = std::move(frame);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace morvane::bench
