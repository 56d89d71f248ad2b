/*
 * Sizes the window to the picture within the screen, paints the current picture either unscaled or
 * fitted and centred on black, and counts painted due pictures.
 */
#include "previewwindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace morvane::preview {

PreviewWindow::PreviewWindow(const QString& title, QSize pictureSize)
{
    setTitle(title);
    QSize size = pictureSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Only nine tenths of the free screen area is used: a 3840x2160 picture with 1920x1040
        // available gets room of 1728x936 and becomes 1664x936.
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room, Qt::KeepAspectRatio);
    }
    // The window is never made smaller than 16x16, even for a zero-sized picture.
    resize(size.expandedTo(QSize(16, 16)));
}

QImage PreviewWindow::swapPicture(QImage picture, bool due)
{
    std::swap(m_picture, picture);
    m_dueUnpainted = due;
    update();
    return picture;
}

void PreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_picture.size() == size()) {
        painter.drawImage(0, 0, m_picture);
    } else {
        painter.fillRect(QRect(QPoint(), size()), Qt::black);
        if (!m_picture.isNull()) {
            QRect target(QPoint(), m_picture.size().scaled(size(), Qt::KeepAspectRatio));
            target.moveCenter(QRect(QPoint(), size()).center());
            painter.drawImage(target, m_picture);
        }
    }
    // A due picture counts once, at the first paint after its swap; later repaints of it add
    // nothing.
    if (m_dueUnpainted)
        ++m_duePicturesShown;
    m_dueUnpainted = false;
}

bool PreviewWindow::event(QEvent* event)
{
    if (event->type() == QEvent::Close)
        emit closedByUser();
    return QRasterWindow::event(event);
}

} // namespace morvane::preview
