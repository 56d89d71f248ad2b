#pragma once

#include <QImage>
#include <QRasterWindow>

namespace morvane::preview {

// The top-level window the pictures play in, titled with the script's file name.
class PreviewWindow : public QRasterWindow
{
    Q_OBJECT

public:
    PreviewWindow(const QString& title, QSize pictureSize);

    // Shows `picture` and gives back the one shown before, to be filled again. `due` marks a
    // picture shown as playing reaches it; those are counted once painted.
    QImage swapPicture(QImage picture, bool due);
    const QImage& picture() const { return m_picture; }
    qint64 duePicturesShown() const { return m_duePicturesShown; }

signals:
    void closedByUser();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage m_picture;
    bool m_dueUnpainted = false;
    qint64 m_duePicturesShown = 0;
};

} // namespace morvane::preview
