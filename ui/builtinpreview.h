#pragma once

#include "ui/previewclient.h"

#include <QObject>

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
    BuiltInPreview(const Services& services, QPushButton* mount, QPushButton* play,
                   QPushButton* pause, QObject* parent);

    PreviewClient& client() { return m_client; }

private:
    void mount();
    bool openPreviewScript();
    void play();
    void pause();

    const Services& m_services;
    QPushButton* m_play;
    QPushButton* m_pause;
    PreviewClient m_client;
};

} // namespace morvane
