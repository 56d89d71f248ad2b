#include "ui/widgets/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace morvane;

namespace {

// How a box meets text dragged from another program: a drag it refuses while over it shows the
// no-drop cursor and never drops.
enum class Drag { Refused, DropRefused, Taken };

Drag dropText(QWidget* box, const QString& text)
{
    QMimeData mime;
    mime.setText(text);
    const QPoint at(2, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    if (!enter.isAccepted() || !move.isAccepted())
        return Drag::Refused;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
    return drop.isAccepted() ? Drag::Taken : Drag::DropRefused;
}

// The menu's entry for a standard edit action, found by its shortcut, which its text ends with
// in any language.
QAction* menuEntry(QMenu* menu, QKeySequence::StandardKey key)
{
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 1) == shortcut)
            return action;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(morvane::InputMode)
Q_DECLARE_METATYPE(QKeySequence::StandardKey)
Q_DECLARE_METATYPE(Drag)

// The form's edit box on its own, in a window with a second box to move the focus to.
class TestTextBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void contextMenuLeavesTextAndSelection_data();
    void contextMenuLeavesTextAndSelection();
    void leavingAfterTheMenuStillRewrites();
    void droppedTextIsFiltered_data();
    void droppedTextIsFiltered();
    void caretGoesToTheSelectionsStart_data();
    void caretGoesToTheSelectionsStart();

private:
    std::unique_ptr<QWidget> m_window;
    TextBox* m_box = nullptr;
    TextBox* m_other = nullptr;
};

void TestTextBox::init()
{
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_box = new TextBox(QStringLiteral("编辑框1"));
    m_other = new TextBox(QStringLiteral("编辑框2"));
    layout->addWidget(m_box);
    layout->addWidget(m_other);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestTextBox::cleanup()
{
    m_window.reset();
}

void TestTextBox::contextMenuLeavesTextAndSelection_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QKeySequence::StandardKey>("action");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("left");

    // Each text is one the focus loss would rewrite: "0" to nothing, "007" to "7", "1.50" to
    // "1.5".
    QTest::newRow("integer zero, copy")
        << InputMode::Integer << "0" << 0 << 1 << QKeySequence::Copy << "0"
        << "0";
    QTest::newRow("integer zero, cut")
        << InputMode::Integer << "0" << 0 << 1 << QKeySequence::Cut << "0"
        << "";
    QTest::newRow("integer part, copy")
        << InputMode::Integer << "007" << 1 << 2 << QKeySequence::Copy << "07"
        << "007";
    QTest::newRow("decimal, cut") << InputMode::Decimal << "1.50" << 0 << 3 << QKeySequence::Cut
                                  << "1.5"
                                  << "0";
}

// A right click opens the menu with the box as it was: its Copy and Cut take the selection.
void TestTextBox::contextMenuLeavesTextAndSelection()
{
    QFETCH(InputMode, mode);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QKeySequence::StandardKey, action);
    QFETCH(QString, taken);
    QFETCH(QString, left);

    m_box->setInputMode(mode);
    m_box->setFocus();
    QTest::keyClicks(m_box, text);
    m_box->setSelection(start, length);
    QApplication::clipboard()->setText(QStringLiteral("clipboard before"));

    const QPoint at(5, m_box->height() / 2);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, m_box->mapToGlobal(at));
    QApplication::sendEvent(m_box, &rightClick);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(m_box->text(), text);
    QCOMPARE(m_box->selectedText(), text.mid(start, length));
    QAction* chosen = menuEntry(menu, action);
    QVERIFY(chosen && chosen->isEnabled());
    chosen->trigger();
    menu->close();
    QCOMPARE(QApplication::clipboard()->text(), taken);
    QCOMPARE(m_box->text(), left);
}

// The menu only holds the rewrite back: leaving the box afterwards rewrites it as ever.
void TestTextBox::leavingAfterTheMenuStillRewrites()
{
    m_box->setInputMode(InputMode::Integer);
    m_box->setFocus();
    QTest::keyClicks(m_box, QStringLiteral("007"));
    const QPoint at(5, m_box->height() / 2);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, m_box->mapToGlobal(at));
    QApplication::sendEvent(m_box, &rightClick);
    QWidget* menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    menu->close();
    QCOMPARE(m_box->text(), QStringLiteral("007"));
    QVERIFY(m_box->hasFocus());
    m_other->setFocus();
    QCOMPARE(m_box->text(), QStringLiteral("7"));
}

void TestTextBox::droppedTextIsFiltered_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<Drag>("met");
    QTest::addColumn<QString>("shown");

    QTest::newRow("integer keeps digits and minus")
        << InputMode::Integer << "a-1.2e3" << Drag::Taken << "-123";
    QTest::newRow("decimal keeps the point")
        << InputMode::Decimal << "x1.5,y" << Drag::Taken << "1.5";
    QTest::newRow("integer: nothing it takes")
        << InputMode::Integer << "abc" << Drag::Refused << "";
    QTest::newRow("integer: line breaks") << InputMode::Integer << "4\r\n2" << Drag::Taken << "42";
    QTest::newRow("digits pass whole") << InputMode::Integer << "640" << Drag::Taken << "640";
    QTest::newRow("normal box takes all")
        << InputMode::Normal << "a-1.2e3" << Drag::Taken << "a-1.2e3";
    QTest::newRow("read-only box takes none") << InputMode::ReadOnly << "12" << Drag::Refused << "";
}

// Text dragged from another program meets the same filter as typing.
void TestTextBox::droppedTextIsFiltered()
{
    QFETCH(InputMode, mode);
    QFETCH(QString, dragged);
    QFETCH(Drag, met);
    QFETCH(QString, shown);

    m_box->setInputMode(mode);
    QCOMPARE(dropText(m_box, dragged), met);
    QCOMPARE(m_box->text(), shown);
}

void TestTextBox::caretGoesToTheSelectionsStart_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("caretAfter");

    // Selected from `anchor` to `caret`. Afterwards the caret stands at the selection's start,
    // whichever way it was made, as a Windows edit box gives its selection start; without a
    // selection it stays where it was.
    QTest::newRow("all, left to right") << InputMode::Integer << "007" << 0 << 3 << "7" << 0;
    QTest::newRow("all, right to left") << InputMode::Integer << "007" << 3 << 0 << "7" << 0;
    QTest::newRow("front, left to right") << InputMode::Decimal << "1.50" << 0 << 2 << "1.5" << 0;
    QTest::newRow("middle, left to right") << InputMode::Decimal << "00.50" << 1 << 4 << "0.5" << 1;
    QTest::newRow("no selection") << InputMode::Integer << "0070" << 1 << 1 << "70" << 1;
}

void TestTextBox::caretGoesToTheSelectionsStart()
{
    QFETCH(InputMode, mode);
    QFETCH(QString, typed);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QString, shown);
    QFETCH(int, caretAfter);

    m_box->setInputMode(mode);
    m_box->setFocus();
    QTest::keyClicks(m_box, typed);
    m_box->setCursorPosition(anchor);
    const Qt::Key towards = caret > anchor ? Qt::Key_Right : Qt::Key_Left;
    for (int i = 0; i < std::abs(caret - anchor); ++i)
        QTest::keyClick(m_box, towards, Qt::ShiftModifier);
    QCOMPARE(m_box->cursorPosition(), caret);

    m_other->setFocus();
    QCOMPARE(m_box->text(), shown);
    QCOMPARE(m_box->cursorPosition(), caretAfter);
    QVERIFY(!m_box->hasSelectedText());
}

QTEST_MAIN(TestTextBox)
#include "tst_textbox.moc"
