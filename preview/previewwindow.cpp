#include "preview/previewwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace morvane::preview {

PreviewWindow::PreviewWindow(const QString& title, QSize pictureSize) : m_backingStore(this)
{
    setSurfaceType(QSurface::RasterSurface);
    setTitle(title);
    QSize size = pictureSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room, Qt::KeepAspectRatio);
    }
    resize(size.expandedTo(QSize(16, 16)));
}

void PreviewWindow::setFrame(const BottomUpFrame& frame, bool due)
{
    m_frame = frame;
    m_scaledSourceStale = true;
    m_dueUnpainted = due;
    if (frame.isValid())
        requestUpdate();
}

bool PreviewWindow::event(QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest)
        render();
    return QWindow::event(event);
}

// A closed window would lose its platform window; the script it shows stays open, so the
// window only hides, to come back as it was.
void PreviewWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
    emit closedByUser();
}

void PreviewWindow::exposeEvent(QExposeEvent*)
{
    render();
}

void PreviewWindow::resizeEvent(QResizeEvent*)
{
    m_backingStore.resize(size());
}

void PreviewWindow::render()
{
    if (!isExposed() || !m_frame.isValid())
        return;
    const QRect area(QPoint(), size());
    m_backingStore.beginPaint(area);
    QPaintDevice* device = m_backingStore.paintDevice();
    if (!paintDirectly(device))
        paintScaled(device);
    m_backingStore.endPaint();
    m_backingStore.flush(area);
    if (m_dueUnpainted)
        ++m_duePicturesShown;
    m_dueUnpainted = false;
}

// At the picture's own size on a backing store that is a 32-bit image (as it is wherever the
// windowing system draws from memory), the rows go straight in.
bool PreviewWindow::paintDirectly(QPaintDevice* device)
{
    if (device->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1.0 || size() != QSize(m_frame.width, m_frame.height) ||
        image->width() < m_frame.width || image->height() < m_frame.height)
        return false;
    copyUprightRgb32(m_frame, image->bits(), image->bytesPerLine(), PictureReader::WindowingSystem);
    return true;
}

void PreviewWindow::paintScaled(QPaintDevice* device)
{
    if (m_scaledSourceStale)
        readBottomUpRgb32(m_frame, &m_scaledSource);
    m_scaledSourceStale = false;
    QPainter painter(device);
    const QRect area(QPoint(), size());
    painter.fillRect(area, Qt::black);
    QRect target(QPoint(), m_scaledSource.size().scaled(size(), Qt::KeepAspectRatio));
    target.moveCenter(area.center());
    painter.drawImage(target, m_scaledSource);
}

} // namespace morvane::preview
