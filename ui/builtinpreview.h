#pragma once

#include "ui/previewclient.h"

#include <QObject>

class QPushButton;

namespace morvane {

struct Services;

// The quick-preview buttons: mount the preview script, then play and pause it in the preview
// process's own window.
class BuiltInPreview : public QObject
{
    Q_OBJECT

public:
    BuiltInPreview(const Services& services, QPushButton* mount, QPushButton* play,
                   QPushButton* pause, QObject* parent);

    PreviewClient& client() { return m_client; }

private:
    void mount();
    void play();
    void pause();

    const Services& m_services;
    QPushButton* m_play;
    QPushButton* m_pause;
    PreviewClient m_client;
};

} // namespace morvane
