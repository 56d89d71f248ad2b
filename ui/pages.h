#pragma once

#include "ui/textbox.h"

#include <QComboBox>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace morvane {

class DropTarget;
class ScriptPane;

// The frame-rate box of the source settings: typing into it leaves no item selected, although a
// QComboBox keeps its old index while the user types.
class FrameRateBox : public QComboBox
{
    Q_OBJECT

public:
    explicit FrameRateBox(QWidget* parent);
    // The selected item, or -1 after the user typed a rate.
    int selectedItem() const { return m_typed ? -1 : currentIndex(); }
    void selectItemSilently(int index);

private:
    bool m_typed = false;
};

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
    QList<QPushButton*> textSubPickers;
    QList<DropTarget*> textSubDrops;
    QCheckBox* vobSubSwitch;
    TextBox* vobSubPath;
    QPushButton* vobSubPicker;
    DropTarget* vobSubDrop;
};
MainPage buildMainPage(QWidget* canvas);

// " 滤镜 ": borders, sharpen, denoise and Tweak.
struct FilterPage
{
    QCheckBox* bordersSwitch;
    QList<TextBox*> bordersInputs;
    TextBox* bordersFragment;
    QCheckBox* sharpenSwitch;
    TextBox* sharpenAmount;
    TextBox* sharpenFragment;
    QCheckBox* denoiseSwitch;
    TextBox* denoiseFragment;
    QPushButton* denoiseAdd;
    QCheckBox* tweakSwitch;
    QList<TextBox*> tweakInputs;
    TextBox* tweakFragment;
};
FilterPage buildFilterPage(QWidget* canvas);

// " 其他 ": the segment calculator, Levels and flip.
struct OtherPage
{
    QList<TextBox*> startTime; // hours, minutes, seconds
    QList<TextBox*> endTime;
    QComboBox* calcFrameRate;
    TextBox* startTotalSeconds;
    TextBox* startFrames;
    TextBox* endTotalSeconds;
    TextBox* endFrames;
    TextBox* trimFragment;
    QPushButton* calculate;
    QPushButton* reset;
    QCheckBox* levelsSwitch;
    QList<TextBox*> levelsInputs;
    TextBox* levelsFragment;
    QCheckBox* flipSwitch;
    TextBox* flipFragment;
};
OtherPage buildOtherPage(QWidget* canvas);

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
