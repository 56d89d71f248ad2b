#include "core/codepage.h"
#include "tests/support/filebytes.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/widgets/frameratebox.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/textbox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace morvane;
using morvane::test::fileBytes;
namespace controls = morvane::test::controls;

namespace {

// Latin text comes from the keyboard; Chinese, as in practice, from an input method's commit.
void typeInto(QWidget* box, const QString& text)
{
    bool latin = true;
    for (QChar c : text)
        latin = latin && c.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(box, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

} // namespace

// The two frame-rate lists: the source's (main page) goes into the script, the calculator's
// (other page) into the frame counts and the Trim fragment.
class TestTypedRates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedRateUsedAsTyped_data();
    void typedRateUsedAsTyped();
    void itemChosenFromListAfterTyping_data();
    void itemChosenFromListAfterTyping();

private:
    template <class T> T* find(const QString& name) { return f->find<T>(name); }
    void click(const QString& name)
    {
        auto* button = find<QPushButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    }
    QComboBox* openPageOf(const QString& comboName);
    QString outcome(const QString& comboName);

    std::unique_ptr<WindowFixture> f;
};

void TestTypedRates::init()
{
    f = std::make_unique<WindowFixture>();
    f->window().show();
    QVERIFY(QTest::qWaitForWindowActive(&f->window()));
}

void TestTypedRates::cleanup()
{
    f.reset();
}

// Shows the list's page; on the calculator's, 1 s to 10 s is entered first.
QComboBox* TestTypedRates::openPageOf(const QString& comboName)
{
    const bool calculator = comboName == controls::calcFrameRate;
    find<QTabWidget>(controls::tabs)->setCurrentIndex(calculator ? 2 : 0);
    if (calculator) {
        find<TextBox>(controls::startSeconds)->writeText(QStringLiteral("1"));
        find<TextBox>(controls::endSeconds)->writeText(QStringLiteral("10"));
    }
    return find<QComboBox>(comboName);
}

// What the rate produced: the source line of the generated script, the same in the pane and in
// the preview file; or the calculator's start frames, end frames and Trim fragment.
QString TestTypedRates::outcome(const QString& comboName)
{
    if (comboName == controls::calcFrameRate) {
        click(controls::calculate);
        return QStringList{find<TextBox>(controls::startFrames)->text(),
                           find<TextBox>(controls::endFrames)->text(),
                           find<TextBox>(controls::trimFragment)->text()}
            .join(QLatin1Char(' '));
    }
    click(controls::generate);
    const QString crlf = QStringLiteral("\r\n");
    const QString inPane = find<ScriptPane>(controls::scriptPane)->text().split(crlf)[7];
    const QString inFile = fromCodePage(fileBytes(f->previewPath())).split(crlf)[7];
    return inPane == inFile ? inPane : QStringLiteral("pane: %1, file: %2").arg(inPane, inFile);
}

void TestTypedRates::typedRateUsedAsTyped_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("ending"); // how the typing ends
    QTest::addColumn<QString>("result");
    const auto source = [](const char* typed, const char* ending) {
        QTest::addRow("组合框1, %s then %s", typed, ending)
            << controls::frameRate << QString::fromUtf8(typed) << QString::fromUtf8(ending)
            << QStringLiteral("DirectShowSource(\"\",%1,convertFPS=True)").arg(typed);
    };
    // Prefixes of items, each of which the list would complete to the item.
    source("2", "Tab");
    source("2", "Enter");
    source("2", "clearFocus");
    source("23", "Tab");
    source("23", "Enter");
    source("29.9", "clearFocus");
    source("29.9", "Enter");
    // An item's text typed whole still selects no item.
    source("25.000", "Tab");
    source("25.000", "Enter");
    source("自己填写帧率", "Tab");

    const auto calculator = [](const char* typed, const char* ending, const char* result) {
        QTest::addRow("组合框3, %s then %s", typed, ending)
            << controls::calcFrameRate << QString::fromUtf8(typed) << QString::fromUtf8(ending)
            << QString::fromUtf8(result);
    };
    calculator("2", "Tab", "2 20 Trim(2,20)");
    calculator("2", "Enter", "2 20 Trim(2,20)");
    calculator("23", "clearFocus", "23 230 Trim(23,230)");
    calculator("23", "Enter", "23 230 Trim(23,230)");
    calculator("29.9", "Tab", "30 299 Trim(30,299)");
    calculator("29.9", "Enter", "30 299 Trim(30,299)");
    calculator("25.000", "clearFocus", "25 250 Trim(25,250)");
    calculator("25.000", "Enter", "25 250 Trim(25,250)");
}

void TestTypedRates::typedRateUsedAsTyped()
{
    QFETCH(QString, combo);
    QFETCH(QString, typed);
    QFETCH(QString, ending);
    QFETCH(QString, result);
    QComboBox* box = openPageOf(combo);
    const int indexBefore = box->currentIndex();
    box->setFocus();
    box->lineEdit()->selectAll();
    typeInto(box, typed);
    if (ending == QStringLiteral("Tab")) {
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->hasFocus());
    } else if (ending == QStringLiteral("Enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        box->clearFocus();
    }
    QCOMPARE(box->currentText(), typed);
    QCOMPARE(box->count(), combo == controls::frameRate ? 5 : 3);
    if (auto* rate = qobject_cast<FrameRateBox*>(box))
        QCOMPARE(rate->selectedItem(), -1);
    else
        QCOMPARE(box->currentIndex(), indexBefore);
    QCOMPARE(outcome(combo), result);
}

void TestTypedRates::itemChosenFromListAfterTyping_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<bool>("byMouse"); // or by the arrow key and Enter in the open list
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("result");
    QTest::newRow("组合框1, mouse")
        << controls::frameRate << true << 3
        << QStringLiteral("DirectShowSource(\"\",29.970,convertFPS=True)");
    QTest::newRow("组合框1, keys")
        << controls::frameRate << false << 1
        << QStringLiteral("DirectShowSource(\"\",23.976,convertFPS=True)");
    QTest::newRow("组合框3, mouse")
        << controls::calcFrameRate << true << 2 << QStringLiteral("30 300 Trim(30,300)");
    // Nothing is selected in this one: the open list starts from its first item.
    QTest::newRow("组合框3, keys")
        << controls::calcFrameRate << false << 1 << QStringLiteral("25 250 Trim(25,250)");
}

// Choosing from the open list still selects the item, also after typing.
void TestTypedRates::itemChosenFromListAfterTyping()
{
    QFETCH(QString, combo);
    QFETCH(bool, byMouse);
    QFETCH(int, item);
    QFETCH(QString, result);
    QComboBox* box = openPageOf(combo);
    box->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, QStringLiteral("2"));
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    if (byMouse) {
        // The open list ignores a release that comes too soon after it opened.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        const QRect row = view->visualRect(box->model()->index(item, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    } else {
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(box->currentIndex(), item);
    QCOMPARE(box->currentText(), box->itemText(item));
    if (auto* rate = qobject_cast<FrameRateBox*>(box))
        QCOMPARE(rate->selectedItem(), item);
    QCOMPARE(outcome(combo), result);
}

QTEST_MAIN(TestTypedRates)
#include "tst_typedrates.moc"
