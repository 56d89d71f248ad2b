#pragma once

#include "ui/filepicker.h"

#include <QObject>

class QLabel;
class QPushButton;

namespace morvane {

class DropTarget;
class TextBox;
struct StartupRestore;

// MediaInfo on the source video, and the user's own player: chosen by dialog or dropped on its
// frame, shown by its icon, kept in the settings file, started on the preview script.
class OutsidePrograms : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        TextBox* videoPath;
        QPushButton* videoInfo;
        QPushButton* choosePlayer;
        DropTarget* playerDrop;
        QLabel* playerIcon;
        QPushButton* playExternally;
    };

    OutsidePrograms(const Services& services, Controls controls, QObject* parent);

    // Takes over what start-up read from the program folder, and shows the stored player's icon.
    void restore(const StartupRestore& restored);
    // Empty while no player is chosen.
    const QString& playerPath() const { return m_playerPath; }
    const QString& mediaInfoPath() const { return m_mediaInfoPath; }

private:
    void videoInformation();
    void choosePlayer();
    void playerDropped(const QString& text);
    void playExternally();
    void acceptPlayer(const QString& path);
    void showIconFile();

    const Services& m_services;
    Controls m_controls;
    FilePicker m_playerPicker;
    QString m_playerPath;
    QString m_mediaInfoPath;
};

} // namespace morvane
