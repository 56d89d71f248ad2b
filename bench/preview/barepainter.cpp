#include "bench/preview/barepainter.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <dlfcn.h>

namespace morvane::bench {

BarePainter::BarePainter(QSize size) : m_store(this)
{
    setSurfaceType(QSurface::RasterSurface);
    setTitle(QStringLiteral("bare painter"));
    resize(size);
    // At the screen's right edge, beside the preview's window (top left) rather than under it:
    // the X server skips copying what no one can see, which made this yardstick flatter itself
    // (at 640x480 it took the picture in 0.1 ms after it was handed over when covered, 0.3 ms
    // when seen).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setPosition(screen->geometry().right() + 1 - size.width(), 0);
    m_store.resize(size);
}

bool BarePainter::showAndWait()
{
    show();
    const QDeadlineTimer deadline(10000);
    while (!isExposed() && !deadline.hasExpired())
        QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
    return isExposed();
}

void BarePainter::prepare()
{
    m_store.beginPaint(QRegion(QRect(QPoint(), size())));
    m_store.endPaint();
}

QImage* BarePainter::begin()
{
    m_store.beginPaint(QRegion(QRect(QPoint(), size())));
    QPaintDevice* device = m_store.paintDevice();
    return device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
}

void BarePainter::hand()
{
    m_store.endPaint();
    m_store.flush(QRegion(QRect(QPoint(), size())));
}

bool BarePainter::waitUntilServerDone()
{
    // libxcb is loaded by Qt's X11 backend already; looked up here, the benchmark needs no
    // headers or link of its own for it.
    struct Cookie
    {
        unsigned int sequence;
    };
    using Request = Cookie (*)(void*);
    using Reply = void* (*)(void*, Cookie, void**);
    static const auto request =
        reinterpret_cast<Request>(dlsym(RTLD_DEFAULT, "xcb_get_input_focus"));
    static const auto reply =
        reinterpret_cast<Reply>(dlsym(RTLD_DEFAULT, "xcb_get_input_focus_reply"));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!request || !reply || !x11)
        return false;
    void* connection = x11->connection();
    std::free(reply(connection, request(connection), nullptr));
    return true;
}

} // namespace morvane::bench
