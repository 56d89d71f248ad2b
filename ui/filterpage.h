/*
 * Pointers to the filter tab's controls as buildFilterPage makes them; the widgets belong to their
 * Qt parents, and the struct owns nothing.
 */
#pragma once

#include <QList>

class QCheckBox;
class QPushButton;
class QWidget;

namespace morvane {

class TextBox;

// " 滤镜 ": borders, sharpen, denoise and Tweak.
struct FilterPage
{
    QCheckBox* bordersSwitch;
    // Left, top, right and bottom inputs, in that order.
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

} // namespace morvane
