#pragma once

class QLabel;
class QPlainTextEdit;
class QWidget;

namespace morvane {

// " 帮助 ": a multi-CD joining example with notes on the source calls, and two picture boxes.
struct HelpPage
{
    QLabel* caption;
    QPlainTextEdit* example;     // 编辑框57
    QLabel* picture;             // 图片框1
    QLabel* animation;           // 图片框2
    QPlainTextEdit* changeNotes; // 编辑框11, never shown
};
HelpPage buildHelpPage(QWidget* canvas);

} // namespace morvane
