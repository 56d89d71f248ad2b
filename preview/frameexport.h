#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QFileDialog;
class QWindow;

namespace morvane::preview {

// A frame out of the preview: onto the clipboard, or into a PNG file the user names in a save
// dialog. The picture is taken when asked for, so that a clip playing on does not change it
// while the dialog is up.
//
// The dialog is Qt's own, and the preview a QApplication for it. The other way, the preview
// asking the main program to show the dialog over the protocol, would put the dialog over the
// main window, away from the picture window the user is looking at, and need a word each way
// and a wait for the user inside the protocol. Widgets cost the preview's start a few
// milliseconds (to a 640x480 clip's first picture), and the process starts once for all the
// mounts of a session, so the cost comes once, not at every mount.
class FrameExport : public QObject
{
    Q_OBJECT

public:
    FrameExport();
    ~FrameExport() override;

    static void copyToClipboard(const QImage& picture);
    // Shows the save dialog beside `parent`, proposing `fileName` in the pictures folder; the
    // PNG is written once the user accepts. A dialog still open is raised and given `picture`.
    void askAndSave(const QImage& picture, const QString& fileName, QWindow* parent);
    // The file name the open dialog proposes, empty when none is open.
    QString proposedName() const;
    // Closes the open dialog as if the user had accepted `path` in it; false when none is open.
    bool choose(const QString& path);

signals:
    void saved(const QString& path);
    void failed(const QString& message);

private:
    void write(const QString& path);

    QPointer<QFileDialog> m_dialog;
    QImage m_picture;
    QString m_proposed;
};

} // namespace morvane::preview
