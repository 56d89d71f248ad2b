#pragma once

#include "ui/previewclient.h"

#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>

class QPushButton;

namespace morvane {

struct Services;

// The quick-preview buttons: mount the preview script, then play and pause it in the preview
// process's own window. A mount waits as long as opening takes (see MountWait); the user may
// cancel it once its window shows.
class BuiltInPreview : public QObject
{
    Q_OBJECT

public:
    // The generated script's source alone, in the code page its file would be in, and the frame
    // of it that the script's first frame shows.
    struct Source
    {
        QByteArray bytes;
        int first = 0;
        bool operator==(const Source&) const = default;
    };

    BuiltInPreview(const Services& services, QPushButton* mount, QPushButton* play,
                   QPushButton* pause, QObject* parent);

    PreviewClient& client() { return m_client; }
    // Where line `line` of the preview script came from in the form, said for the picture
    // window; empty when it is not known. Asked when a reload fails at that line.
    void setLineOrigin(std::function<QString(int line)> origin)
    {
        m_lineOrigin = std::move(origin);
    }

    // What the picture window may show beside the script: its source, or none when the pane
    // holds a hand-edited script. Told to the preview at every mount, and while a script is
    // mounted whenever it changes: once a change, not at every key.
    void setSource(const std::optional<Source>& source);

signals:
    // The user chose, in the picture window, the reload error naming that line of the script,
    // or the text saying where the line came from.
    void errorLineChosen(int line);
    void errorControlChosen(int line);

private:
    void heard(const QString& notice);
    void mount();
    bool openPreviewScript();
    void play();
    void pause();
    void tellSource();

    const Services& m_services;
    QPushButton* m_play;
    QPushButton* m_pause;
    PreviewClient m_client;
    std::function<QString(int)> m_lineOrigin;
    std::optional<Source> m_source;
    std::optional<std::optional<Source>> m_told; // what the mounted script's preview last heard
};

} // namespace morvane
