/*
 * Drives the program's window with one randomly chosen user action per act() call, sent as QTest
 * mouse, key and input-method events, then runs pending events and returns one log line built from
 * the action's own description, the program's notes and any editor log. Targets come from a fixed
 * list of object names looked up afresh each time, so only controls that are visible now are used,
 * and every pick and point comes from the shared dice. A 250 ms timer keeps working inside modal
 * exec() loops. It hands the editor window to driveEditor, which edits and checks it and then
 * closes it, and it reports and closes any other modal window that stays up for a minute. Problems
 * found where act()'s caller cannot look are kept in m_failures until takeFailures() empties them.
 */
#include "tests/soak/monkey.h"

#include "tests/soak/soakprogram.h"
#include "tests/soak/texts.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptbytes.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/builtinpreview.h"
#include "ui/editorwindow.h"
#include "ui/widgets/scriptpane.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

namespace morvane::soak {
namespace {

namespace controls = morvane::test::controls;

// Every control of every page and of the side panel that a mouse can reach; drop targets are no
// widgets of their own, and the tabs have their own action.
const QStringList& everyControl()
{
    using namespace controls;
    // Built once. visibleControls() looks up each name on every call, so a name that is not found
    // or whose widget is hidden by the current page or a switched-off group is simply skipped.
    static const QStringList names = {videoPath,
                                      chooseVideo,
                                      videoInfo,
                                      loaderFrame,
                                      loader,
                                      frameRateFrame,
                                      frameRate,
                                      colourSpaceFrame,
                                      colourSpace,
                                      cropFrame,
                                      cropSwitch,
                                      cropLeft,
                                      cropTop,
                                      cropRight,
                                      cropBottom,
                                      cropFragment,
                                      resizeFrame,
                                      resizeSwitch,
                                      resizeWidth,
                                      resizeHeight,
                                      resizeFragment,
                                      textSubFrame,
                                      textSubSwitch,
                                      textSub1Label,
                                      textSub2Label,
                                      textSub3Label,
                                      textSub1Path,
                                      textSub2Path,
                                      textSub3Path,
                                      textSub1Picker,
                                      textSub2Picker,
                                      textSub3Picker,
                                      vobSubFrame,
                                      vobSubSwitch,
                                      vobSubLabel,
                                      vobSubPath,
                                      vobSubPicker,
                                      bordersFrame,
                                      bordersSwitch,
                                      bordersLeft,
                                      bordersTop,
                                      bordersRight,
                                      bordersBottom,
                                      bordersFragment,
                                      filtersFrame,
                                      sharpenSwitch,
                                      sharpenAmount,
                                      sharpenFragment,
                                      sharpenHint,
                                      denoiseSwitch,
                                      denoiseFragment,
                                      denoiseAdd,
                                      tweakFrame,
                                      tweakSwitch,
                                      tweakHue,
                                      tweakSaturation,
                                      tweakBrightness,
                                      tweakContrast,
                                      tweakExplanation,
                                      tweakFragment,
                                      calculatorFrame,
                                      startTimeFrame,
                                      endTimeFrame,
                                      startTimeCaption,
                                      endTimeCaption,
                                      calculatorArrow,
                                      startHours,
                                      startMinutes,
                                      startSeconds,
                                      endHours,
                                      endMinutes,
                                      endSeconds,
                                      startHoursUnit,
                                      startMinutesUnit,
                                      startSecondsUnit,
                                      endHoursUnit,
                                      endMinutesUnit,
                                      endSecondsUnit,
                                      calcFrameRateCaption,
                                      calcFrameRate,
                                      startTotalSeconds,
                                      endTotalSeconds,
                                      startTotalSecondsCaption,
                                      endTotalSecondsCaption,
                                      startFrames,
                                      endFrames,
                                      startFramesCaption,
                                      endFramesCaption,
                                      calculate,
                                      resetCalculator,
                                      trimCaption,
                                      trimFragment,
                                      levelsFrame,
                                      levelsSwitch,
                                      levelsDefaultsCaption,
                                      levelsInputLow,
                                      levelsGamma,
                                      levelsInputHigh,
                                      levelsOutputLow,
                                      levelsOutputHigh,
                                      levelsInputLowDefault,
                                      levelsGammaDefault,
                                      levelsInputHighDefault,
                                      levelsOutputLowDefault,
                                      levelsOutputHighDefault,
                                      levelsFragment,
                                      flipFrame,
                                      flipSwitch,
                                      flipFragment,
                                      helpCaption,
                                      joinExample,
                                      helpPicture,
                                      helpAnimation,
                                      changeNotes,
                                      description,
                                      checkUpdates,
                                      blog,
                                      donate,
                                      mail,
                                      song,
                                      poem,
                                      scriptCaption,
                                      scriptPane,
                                      generate,
                                      saveAs,
                                      previewFrame,
                                      mount,
                                      play,
                                      pause,
                                      playerFrame,
                                      playerIcon,
                                      playExternally,
                                      choosePlayer};
    return names;
}

// The boxes files are dropped on, each with its drop target attached.
const QStringList& dropAreas()
{
    using namespace controls;
    // Each of these names must be found in the window, because drop() calls isVisible() on every
    // lookup without a null check.
    static const QStringList names = {videoPath,    textSub1Path, textSub2Path,
                                      textSub3Path, vobSubPath,   playerFrame};
    return names;
}

// One key press for keyInto(): the key code and modifiers to send, and the name written into the
// action's log line.
struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};

// Escape is left out on the main window: it closes the program, which restart() does instead.
const QList<Key>& keys()
{
    // Built once and picked from uniformly. Backtab carries Shift, as a keyboard reports
    // Shift+Tab, and keypad Enter carries KeypadModifier so that it differs from Return.
    static const QList<Key> list = {
        {Qt::Key_Tab, Qt::NoModifier, "Tab"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
        {Qt::Key_Return, Qt::NoModifier, "Enter"},
        {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
        {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},
        {Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Z"},
        {Qt::Key_A, Qt::ControlModifier, "Ctrl+A"},
        {Qt::Key_C, Qt::ControlModifier, "Ctrl+C"},
        {Qt::Key_X, Qt::ControlModifier, "Ctrl+X"},
        {Qt::Key_V, Qt::ControlModifier, "Ctrl+V"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},
        {Qt::Key_End, Qt::ShiftModifier, "Shift+End"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},
        {Qt::Key_Up, Qt::NoModifier, "Up"},
        {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
    };
    return list;
}

// Quotes a text for a log line. Only the first 24 characters are kept, with CR, LF and U+2028
// written as escapes so that the line stays on one line. When the text is longer, its full length
// is added: a 30-character text shows 24 characters followed by "…(30 chars)".
QString shown(const QString& text)
{
    QString line = text.left(24);
    // The escapes are applied after cutting the text, so the quoted part may be longer than 24
    // characters, while the count added below is always the length of the original text.
    line.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), "\\n");
    line.replace(QChar::LineSeparator, QLatin1String("\\u2028"));
    if (text.size() > 24)
        line += QStringLiteral("…(%1 chars)").arg(text.size());
    return QLatin1Char('"') + line + QLatin1Char('"');
}

// The object name when one is set, otherwise the class name, and "nothing" for null, so that every
// log line names its target.
QString nameOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

// One character as a keyboard gives it: ASCII with its key code, anything else (a surrogate pair
// whole) with the text alone, as a keyboard layout or an input method's direct mode sends it.
void typeCharacter(QWidget* target, const QString& character)
{
    // Needs a non-empty string; typeInto() always passes one or two UTF-16 units. The key stays
    // Key_unknown for non-ASCII characters and for surrogate pairs, so only their text is sent.
    const char16_t unit = character.front().unicode();
    Qt::Key key = Qt::Key_unknown;
    if (character.size() == 1 && unit < 0x80)
        key = unit == '\t' ? Qt::Key_Tab : QTest::asciiToKey(static_cast<char>(unit));
    QTest::sendKeyEvent(QTest::Click, target, key, character, Qt::NoModifier);
}

} // namespace

// The watch timer runs in every event loop, including the nested one of a modal window's exec().
// This is how the editor window and stuck windows are noticed while an action is still blocked
// inside its click.
Monkey::Monkey(SoakProgram& program, Dice& dice) : m_program(program), m_dice(dice)
{
    QObject::connect(&m_watch, &QTimer::timeout, [this] { watchModalWindows(); });
    m_watch.start(250);
}

// The roll is walked down the list, and each weight is subtracted until the roll falls below one.
// The weights add up to 1000. A roll of 300 passes click (300-240=60) and doubleClick (60-50=10),
// then lands on typeText because 10 < 140.
QString Monkey::act()
{
    struct Action
    {
        int weight;
        QString (Monkey::*perform)();
    };
    // Per thousand actions. Quitting is rare, so that the form builds up states that take many
    // steps to reach (a group switched on, a path put in, the group switched off again).
    static const QList<Action> actions = {
        {240, &Monkey::click},     {50, &Monkey::doubleClick}, {140, &Monkey::typeText},
        {40, &Monkey::commitText}, {60, &Monkey::paste},       {140, &Monkey::pressKey},
        {80, &Monkey::switchPage}, {50, &Monkey::chooseItem},  {60, &Monkey::drop},
        {50, &Monkey::generate},   {60, &Monkey::usePreview},  {5, &Monkey::killPreview},
        {24, &Monkey::editScript}, {1, &Monkey::restart},
    };
    // The total is summed on every call, so a weight can be changed or an action added without
    // touching anything else.
    int total = 0;
    for (const Action& action : actions)
        total += action.weight;
    int roll = m_dice.below(total);
    for (const Action& action : actions) {
        if (roll < action.weight) {
            QString line = (this->*action.perform)();
            // Lets the action's queued effects happen before the program's notes are taken and
            // before the caller runs its checks.
            QCoreApplication::processEvents();
            const QString notes = m_program.takeNotes();
            // Filled by driveEditor() when the editor window was driven during this action.
            // Exchanging it with an empty string reports it once only.
            if (!m_editorLog.isEmpty())
                line += QStringLiteral(" [editor: ") + std::exchange(m_editorLog, {}) + "]";
            return notes.isEmpty() ? line : line + QStringLiteral(" -> ") + notes;
        }
        roll -= action.weight;
    }
    // Reached only if the roll is not below the total.
    return {};
}

QStringList Monkey::takeFailures()
{
    return std::exchange(m_failures, {});
}

QList<QWidget*> Monkey::visibleControls()
{
    QList<QWidget*> found;
    for (const QString& name : everyControl()) {
        QWidget* widget = m_program.window().findChild<QWidget*>(name);
        if (widget && widget->isVisible())
            found << widget;
    }
    return found;
}

// An editable combo box counts through its line edit, where typed text goes, and a combo box
// without one is left out. Line edits and the script pane count as they are.
QList<QWidget*> Monkey::visibleTextBoxes()
{
    QList<QWidget*> found;
    for (QWidget* widget : visibleControls()) {
        if (auto* list = qobject_cast<QComboBox*>(widget); list && list->lineEdit())
            found << list->lineEdit();
        else if (qobject_cast<QLineEdit*>(widget) || qobject_cast<ScriptPane*>(widget))
            found << widget;
    }
    return found;
}

// Keys go where a keyboard's would: to an open list's popup, else to the focus.
QWidget* Monkey::keyTarget()
{
    // An open list's popup takes the keys before the focus widget does.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    // Falls back to the window so that keys always have a receiver.
    return &m_program.window();
}

// Where a user aims: a check box's box (one without a caption takes clicks nowhere else), else
// the middle.
QPoint Monkey::aimedAt(const QWidget* widget)
{
    // The indicator's rectangle is asked of the widget's own style, so the click lands on the box
    // whatever the style draws. initFrom fills the option from the box's state.
    if (const auto* box = qobject_cast<const QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    return widget->rect().center();
}

QPoint Monkey::somewhereIn(const QWidget* widget)
{
    // std::max keeps a widget with zero width or height from asking the dice for a number below
    // zero. The point is in the widget's own coordinates, as the QTest mouse calls take it.
    const int x = m_dice.below(std::max(1, widget->width()));
    const int y = m_dice.below(std::max(1, widget->height()));
    return {x, y};
}

QString Monkey::click()
{
    // Half of the clicks go to controls that do something when clicked, the rest anywhere.
    QList<QWidget*> controls = visibleControls();
    if (m_dice.chance(50)) {
        // Keeps only buttons, combo boxes, line edits and the script pane. The second roll below,
        // for aiming, is made separately.
        controls.removeIf([](const QWidget* widget) {
            return !qobject_cast<const QAbstractButton*>(widget) &&
                   !qobject_cast<const QComboBox*>(widget) &&
                   !qobject_cast<const QLineEdit*>(widget) &&
                   !qobject_cast<const ScriptPane*>(widget);
        });
    }
    QWidget* target = m_dice.pick(controls);
    const QPoint at = m_dice.chance(50) ? aimedAt(target) : somewhereIn(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return QStringLiteral("click %1 at %2,%3").arg(nameOf(target)).arg(at.x()).arg(at.y());
}

QString Monkey::doubleClick()
{
    QWidget* target = m_dice.pick(visibleControls());
    const QPoint at = somewhereIn(target);
    // A double click on the script pane opens the editor window, which waits for its user.
    QTimer::singleShot(0, [this] { driveEditor(); });
    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
    return QStringLiteral("double-click %1 at %2,%3").arg(nameOf(target)).arg(at.x()).arg(at.y());
}

QString Monkey::typeInto(QWidget* target, const QString& text)
{
    // Walks the UTF-16 units and sends a high surrogate together with the unit after it as one
    // character. With i += length - 1 and the loop's ++i, the low surrogate is skipped. "a😀" is
    // three units and is sent as 'a' with its key code, then as the pair with text only. A high
    // surrogate at the very end is sent alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        typeCharacter(target, text.mid(i, length));
        i += length - 1;
    }
    return QStringLiteral("type %1 into %2").arg(shown(text), nameOf(target));
}

QString Monkey::typeText()
{
    // Half the time the text goes to whatever holds the focus, which may not take text at all.
    // Otherwise a visible text box is clicked first so that it takes the focus.
    const QString text = m_dice.pick(typedTexts());
    if (m_dice.chance(50))
        return typeInto(keyTarget(), text);
    QWidget* box = m_dice.pick(visibleTextBoxes());
    QTest::mouseClick(box, Qt::LeftButton, {}, somewhereIn(box));
    return QStringLiteral("click, then ") + typeInto(keyTarget(), text);
}

QString Monkey::commitText()
{
    const QString text = m_dice.pick(committedTexts());
    QWidget* target = keyTarget();
    // An input-method event that carries only a commit string, as when composition finishes. It is
    // sent straight to the target, with no key events.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(target, &commit);
    return QStringLiteral("input method commits %1 into %2").arg(shown(text), nameOf(target));
}

QString Monkey::paste()
{
    const QString text = m_dice.pick(pastedTexts());
    QWidget* box = m_dice.pick(visibleTextBoxes());
    QTest::mouseClick(box, Qt::LeftButton, {}, somewhereIn(box));
    QString line = QStringLiteral("paste %1 into %2").arg(shown(text), nameOf(box));
    // Ctrl+A before the paste selects everything, so the pasted text replaces the box's content.
    // Both key presses go to keyTarget(), which after the click is normally the box.
    if (m_dice.chance(50)) {
        QTest::keyClick(keyTarget(), Qt::Key_A, Qt::ControlModifier);
        line += QStringLiteral(" over everything");
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(keyTarget(), Qt::Key_V, Qt::ControlModifier);
    return line;
}

QString Monkey::keyInto(QWidget* target)
{
    const Key& key = m_dice.pick(keys());
    QTest::keyClick(target, key.key, key.modifiers);
    return QStringLiteral("key %1 on %2").arg(QLatin1String(key.name), nameOf(target));
}

QString Monkey::pressKey()
{
    return keyInto(keyTarget());
}

QString Monkey::switchPage()
{
    auto* tabs = m_program.window().findChild<QTabWidget*>(controls::tabs);
    QTabBar* bar = tabs->findChild<QTabBar*>();
    // A tab is clicked at its rectangle on the bar, so the page changes through the tab bar's own
    // mouse handling, as it does for a user.
    const int page = m_dice.below(tabs->count());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    return QStringLiteral("page %1").arg(tabs->tabText(page));
}

QString Monkey::chooseItem()
{
    QList<QComboBox*> lists;
    for (QWidget* widget : visibleControls()) {
        if (auto* list = qobject_cast<QComboBox*>(widget))
            lists << list;
    }
    if (lists.isEmpty())
        return QStringLiteral("no list on this page");
    QComboBox* list = m_dice.pick(lists);
    // The item is chosen before the list is opened. The click near the right edge is where a combo
    // box draws its arrow.
    const int item = m_dice.below(list->count());
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 5, list->height() / 2));
    QAbstractItemView* view = list->view();
    // The popup may not show, for example when the list is disabled, and the action then ends with
    // a note.
    if (!view->isVisible())
        return QStringLiteral("open %1: no list shows").arg(nameOf(list));
    // The item's rectangle in the popup view. The click goes to the viewport, which receives the
    // view's mouse events.
    const QRect place = view->visualRect(view->model()->index(item, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, place.center());
    return QStringLiteral("choose item %1 of %2").arg(item).arg(nameOf(list));
}

QString Monkey::drop()
{
    QWidget* target = nullptr;
    // Three drops in four go to a visible drop area. The others go to any visible control.
    if (m_dice.chance(75)) {
        QList<QWidget*> areas;
        for (const QString& name : dropAreas()) {
            QWidget* area = m_program.window().findChild<QWidget*>(name);
            if (area->isVisible())
                areas << area;
        }
        target = m_dice.pick(areas);
    } else {
        target = m_dice.pick(visibleControls());
    }
    // One file with a chance of 0.8. Otherwise a few files (0.16 overall) or a hundred (0.04). The
    // second roll is made only when the first fails, which keeps seeded runs aligned. Files are
    // picked independently, so they may repeat, and the log line names only the first one.
    const int count = m_dice.chance(80) ? 1 : m_dice.chance(80) ? 2 + m_dice.below(2) : 100;
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << m_dice.pick(m_program.files());
    const bool taken = dropFiles(target, files);
    return QStringLiteral("drop %1 file(s) %2 on %3: %4")
        .arg(count)
        .arg(shown(QFileInfo(files[0]).fileName()), nameOf(target),
             taken ? QStringLiteral("taken") : QStringLiteral("refused"));
}

QString Monkey::generate()
{
    auto* button = m_program.window().findChild<QWidget*>(controls::generate);
    QTest::mouseClick(button, Qt::LeftButton, {}, somewhereIn(button));
    return QStringLiteral("generate");
}

QString Monkey::usePreview()
{
    // Any of the three buttons, enabled or not. A click on a disabled button does nothing, and the
    // log line says which state the button was in.
    static const QStringList buttons = {controls::mount, controls::play, controls::pause};
    auto* button = m_program.window().findChild<QWidget*>(m_dice.pick(buttons));
    QTest::mouseClick(button, Qt::LeftButton, {}, somewhereIn(button));
    return QStringLiteral("click %1 (%2)")
        .arg(nameOf(button), button->isEnabled() ? "enabled" : "disabled");
}

// The preview process dies between two clicks, as a killed process or a crashed plug-in does.
// When the real engine is at hand, the next process gets it or the stand-in, by the dice.
QString Monkey::killPreview()
{
    QString line = QStringLiteral("preview process killed");
    // The library choice is put into this process's environment, so only processes started after
    // this point see it.
    const QByteArray real = qgetenv("MORVANE_REAL_AVISYNTH");
    if (!real.isEmpty()) {
        const bool useReal = m_dice.chance(50);
        qputenv("AVISYNTH_LIBRARY", useReal ? real : QByteArray(MORVANE_STANDIN_AVISYNTH));
        line += useReal ? QStringLiteral(", next with the real engine")
                        : QStringLiteral(", next with the stand-in");
    }
    // A pid of zero or less is taken as no running process. The signal is sent only on Unix;
    // elsewhere the environment is still changed and the line still says killed.
    const qint64 pid = m_program.window().findChild<BuiltInPreview*>()->client().processId();
#if defined(Q_OS_UNIX)
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
    return pid > 0 ? line : line + QStringLiteral(" (none was running)");
}

QString Monkey::editScript()
{
    auto* pane = m_program.window().findChild<QWidget*>(controls::scriptPane);
    // The pane is found by name and cast without a check, so the widget under that name must be a
    // ScriptPane. The double click goes to its viewport.
    auto* inside = static_cast<ScriptPane*>(pane)->viewport();
    QTimer::singleShot(0, [this] { driveEditor(); });
    QTest::mouseDClick(inside, Qt::LeftButton, {}, somewhereIn(inside));
    return QStringLiteral("double-click the script pane");
}

QString Monkey::restart()
{
    m_program.restart();
    return QStringLiteral("quit and start again");
}

// The editor window, while its exec() holds the monkey's own action: a few edits, each followed
// by the checks the pane has, then closed one way or another.
void Monkey::driveEditor()
{
    // Entered both from the queued shot and from the watch timer. The flag stops a second entry
    // while steps run nested event processing and the timer fires again.
    auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
    if (!editor || m_drivingEditor)
        return;
    m_drivingEditor = true;
    auto* box = editor->findChild<ScriptPane*>();
    QStringList steps;
    // Checked once before any edit, so the script as the editor opens it is compared with the
    // preview file too.
    checkEditor(box);
    // At least one step, each followed by the same two checks.
    const int count = 1 + m_dice.below(5);
    for (int i = 0; i < count; ++i) {
        steps << editorStep(box);
        checkEditor(box);
    }
    // One of three ways out: the Escape key, a close, or accept. If the editor is still visible
    // afterwards, that is recorded and reject() forces it shut, so that its exec() returns and the
    // blocked action can finish.
    switch (m_dice.below(3)) {
    case 0:
        QTest::keyClick(box, Qt::Key_Escape);
        steps << QStringLiteral("Escape");
        break;
    case 1:
        editor->close();
        steps << QStringLiteral("closed");
        break;
    default:
        editor->accept();
        steps << QStringLiteral("accepted");
        break;
    }
    if (editor->isVisible()) {
        m_failures << QStringLiteral("the editor window stayed open after: ") + steps.last();
        editor->reject();
    }
    // Replaces any earlier log; act() takes it, with the result of its action.
    m_editorLog = steps.join(QStringLiteral(", "));
    m_drivingEditor = false;
}

QString Monkey::editorStep(QWidget* box)
{
    // Cases 0 to 2 type, paste and double-click. Both remaining values fall to a key from keys().
    switch (m_dice.below(5)) {
    case 0:
        return typeInto(box, m_dice.pick(typedTexts()));
    case 1: {
        const QString text = m_dice.pick(pastedTexts());
        // The clipboard is set before Ctrl+V, so that the paste takes this text and not whatever
        // an earlier step left there.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return QStringLiteral("paste ") + shown(text);
    }
    case 2: {
        QWidget* inside = static_cast<ScriptPane*>(box)->viewport();
        QTest::mouseDClick(inside, Qt::LeftButton, {}, somewhereIn(inside));
        return QStringLiteral("double-click");
    }
    default:
        return keyInto(box);
    }
}

// Two checks. First, the pane's bytes must equal the tests' own conversion of its raw text;
// toRawText keeps the separators the pane holds. Second, the preview file on disk must already
// hold those bytes after each edit.
void Monkey::checkEditor(QWidget* widget)
{
    auto* box = static_cast<ScriptPane*>(widget);
    const QByteArray expected = test::wholeScriptBytes(box->document()->toRawText());
    if (box->bytes() != expected)
        m_failures << QStringLiteral("the editor's bytes are not its text's");
    if (test::fileBytes(m_program.previewPath()) != box->bytes())
        m_failures << QStringLiteral("the preview file does not hold the editor's script");
}

// A modal window other than the editor (the mount's wait) that stays up for a minute is a hang:
// it is reported and closed, so that the run goes on.
void Monkey::watchModalWindows()
{
    // Called every 250 ms. An open editor goes to driveEditor(), whose flag leaves an editor
    // already being driven alone.
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<EditorWindow*>(modal)) {
        driveEditor();
        return;
    }
    // Any change of modal window, including to none, restarts the clock. m_modalSeen is a
    // QPointer, so a destroyed window reads as null.
    if (modal != m_modalSeen) {
        m_modalSeen = modal;
        m_modalClock.start();
        return;
    }
    // The check on modal keeps a minute with no modal window at all from being reported.
    if (modal && m_modalClock.elapsed() > 60000) {
        m_failures << QStringLiteral("a modal window stayed open for a minute: ") +
                          modal->windowTitle();
        // A dialog is rejected, so that its exec() returns. Any other widget is closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

} // namespace morvane::soak
