#pragma once

#include "preview/frameimage.h"

#include <QBackingStore>
#include <QImage>
#include <QWindow>

namespace morvane::preview {

// The top-level window the pictures play in, titled with the script's file name. It paints
// through its own backing store so that, at the picture's own size, each frame goes straight
// from AviSynth's memory into the window's, turned upright on the way: one copy a frame.
class PreviewWindow : public QWindow
{
    Q_OBJECT

public:
    PreviewWindow(const QString& title, QSize pictureSize);

    // Shows `frame`, whose pixels the caller keeps valid until the next call; an empty frame
    // lets go of them. `due` marks a frame shown as playing reaches it; those are counted once
    // painted.
    void setFrame(const BottomUpFrame& frame, bool due);
    qint64 duePicturesShown() const { return m_duePicturesShown; }

signals:
    // The user closed the window; it is hidden, kept for showing again.
    void closedByUser();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    bool paintDirectly(QPaintDevice* device);
    void paintScaled(QPaintDevice* device);

    QBackingStore m_backingStore;
    BottomUpFrame m_frame;
    QImage m_scaledSource; // the frame upright, made only when the window is not its size
    bool m_scaledSourceStale = true;
    bool m_dueUnpainted = false;
    qint64 m_duePicturesShown = 0;
};

} // namespace morvane::preview
