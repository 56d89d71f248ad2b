/*
 * Declares OtherPage, the pointers to the 其他 page's widgets that buildOtherPage fills. The widgets
 * belong to their Qt parents, not to this structure. startTime and endTime each hold three boxes.
 */
#pragma once

#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace morvane {

class TextBox;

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

} // namespace morvane
