#pragma once

#include "tests/soak/dice.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace morvane::soak {

class SoakProgram;

// Picks and performs one random action at a time on the program's window, as an impatient user
// would: clicks and double-clicks on any control in sight, typing, pastes, input-method commits,
// keys, page switches, picks from lists, dropped files, the editor window, the preview buttons,
// a preview process that dies, and quitting and starting again. Every choice comes from the dice,
// so a seed replays the same actions. Modal windows never block it: the editor window is driven
// while it is open, and a window that stays up a minute is closed and reported.
class Monkey
{
public:
    Monkey(SoakProgram& program, Dice& dice);

    // Performs one action and describes it in one line.
    QString act();
    // What went wrong in places the caller cannot look into (inside the editor window, a modal
    // window that never closed); emptied by the call.
    QStringList takeFailures();

private:
    QString click();
    QString doubleClick();
    QString typeText();
    QString commitText();
    QString paste();
    QString pressKey();
    QString switchPage();
    QString chooseItem();
    QString drop();
    QString generate();
    QString usePreview();
    QString killPreview();
    QString editScript();
    QString restart();

    QList<QWidget*> visibleControls();
    QList<QWidget*> visibleTextBoxes();
    QWidget* keyTarget();
    QPoint aimedAt(const QWidget* widget);
    QPoint somewhereIn(const QWidget* widget);
    QString typeInto(QWidget* target, const QString& text);
    QString keyInto(QWidget* target);
    void watchModalWindows();
    void driveEditor();
    QString editorStep(QWidget* box);
    void checkEditor(QWidget* box);

    SoakProgram& m_program;
    Dice& m_dice;
    QTimer m_watch;
    QPointer<QWidget> m_modalSeen;
    QElapsedTimer m_modalClock;
    bool m_drivingEditor = false;
    QString m_editorLog;
    QStringList m_failures;
};

} // namespace morvane::soak
