#pragma once

#include "ui/filepicker.h"

#include <QObject>

class QLabel;
class QPushButton;

namespace morvane {

class DropTarget;
class TextBox;
struct SharedTexts;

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

    OutsidePrograms(const Services& services, SharedTexts& shared, Controls controls,
                    QObject* parent);

    void showIconFile();

private:
    void videoInformation();
    void choosePlayer();
    void playerDropped(const QString& text);
    void playExternally();
    void acceptPlayer(const QString& path);

    const Services& m_services;
    SharedTexts& m_shared;
    Controls m_controls;
    FilePicker m_playerPicker;
};

} // namespace morvane
