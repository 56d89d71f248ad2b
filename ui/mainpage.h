/*
 * Holds the " 主要 " tab's widgets as plain pointers that buildMainPage fills in. The widgets are
 * created with Qt parents, so the struct itself owns nothing.
 */
#pragma once

#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace morvane {

class DropTarget;
class FrameRateBox;
class TextBox;

// " 主要 ": source, loader, frame rate, colour space, crop, resize and subtitles.
struct MainPage
{
    TextBox* videoPath;
    QPushButton* chooseVideo;
    QPushButton* videoInfo;
    DropTarget* videoDrop;
    QComboBox* loader;
    FrameRateBox* frameRate;
    QComboBox* colourSpace;
    QCheckBox* cropSwitch;
    QList<TextBox*> cropInputs;
    TextBox* cropFragment;
    QCheckBox* resizeSwitch;
    QList<TextBox*> resizeInputs;
    TextBox* resizeFragment;
    QCheckBox* textSubSwitch;
    QList<TextBox*> textSubPaths; // rows 1, 2, 3
    // Entry i of the pickers and of the drops belongs to the same row as textSubPaths[i].
    QList<QPushButton*> textSubPickers;
    QList<DropTarget*> textSubDrops;
    QCheckBox* vobSubSwitch;
    TextBox* vobSubPath;
    QPushButton* vobSubPicker;
    DropTarget* vobSubDrop;
};
MainPage buildMainPage(QWidget* canvas);

} // namespace morvane
