#include "bench/preview/barepainter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegion>

namespace morvane::bench {

BarePainter::BarePainter(QSize size) : m_store(this)
{
    setSurfaceType(QSurface::RasterSurface);
    setTitle(QStringLiteral("bare painter"));
    resize(size);
    m_store.resize(size);
}

bool BarePainter::showAndWait()
{
    show();
    const QDeadlineTimer deadline(10000);
    while (!isExposed() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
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

} // namespace morvane::bench
