#pragma once

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace morvane {

class DropTarget;
class ScriptPane;

// The right-hand side of the window: script pane, generate, save-as and the two previews.
struct SidePanel
{
    ScriptPane* scriptPane;
    QPushButton* generate;
    QPushButton* mount;
    QPushButton* play;
    QPushButton* pause;
    QPushButton* saveAs;
    QGroupBox* playerFrame;
    DropTarget* playerDrop;
    QLabel* playerIcon;
    QPushButton* playExternally;
    QPushButton* choosePlayer;
};
SidePanel buildSidePanel(QWidget* window);

} // namespace morvane
