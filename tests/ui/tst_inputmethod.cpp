/*
 * Drives number boxes of the main window with input method events and checks what lands in them
 * and in the script. Each test gets a fresh WindowFixture from init, shown and active, and cleanup
 * destroys it. The first test turns a filter group on, selects a box's text, then sends a pre-edit
 * and a commit, and compares the box and the group's fragment box. The second sends the same pair
 * to read-only boxes and checks that the box and the regenerated preview script stay byte for byte
 * as before.
 */
#include "tests/support/filebytes.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/widgets/textbox.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QTabWidget>
#include <QTest>

using namespace morvane;
namespace controls = morvane::test::controls;

// Text that an input method commits into a number box passes the same filter as typed keys.
class TestInputMethod : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void committedTextFiltered_data();
    void committedTextFiltered();
    void readOnlyBoxTakesNoCommit_data();
    void readOnlyBoxTakesNoCommit();

private:
    // Recreated for every test function and every data row, so no state carries from one row to
    // the next.
    std::unique_ptr<WindowFixture> f;
};

void TestInputMethod::init()
{
    f = std::make_unique<WindowFixture>();
    f->window().show();
    // The tests rely on keyboard focus, which Qt gives only to widgets of the active window.
    QVERIFY(QTest::qWaitForWindowActive(&f->window()));
}

void TestInputMethod::cleanup()
{
    f.reset();
}

void TestInputMethod::committedTextFiltered_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("groupSwitch");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fragmentBox");
    QTest::addColumn<QString>("fragment");
    // Each row names a tab page, the check box that switches the group on, the box that takes the
    // commit, the committed string, what the box should keep, and the group's fragment box with
    // the text it should show afterwards.
    const auto row = [](const char* tag, int page, const QString& groupSwitch, const QString& box,
                        const char* committed, const char* text, const QString& fragmentBox,
                        const char* fragment) {
        QTest::newRow(tag) << page << groupSwitch << box << QString::fromUtf8(committed)
                           << QString::fromUtf8(text) << fragmentBox << QString::fromUtf8(fragment);
    };
    // Only the digit survives, and it becomes Tweak's first argument while the other arguments
    // keep 1, 0 and 1.
    row("Tweak hue", 1, controls::tweakSwitch, controls::tweakHue, "中5", "5",
        controls::tweakFragment, "Tweak(5,1,0,1)");
    row("Tweak contrast", 1, controls::tweakSwitch, controls::tweakContrast, "对比1.5度", "1.5",
        controls::tweakFragment, "Tweak(0,1,0,1.5)");
    // The full-width digit is dropped, leaving -0, which goes into the third argument as written.
    row("Tweak brightness, full-width digits", 1, controls::tweakSwitch, controls::tweakBrightness,
        "-２0", "-0", controls::tweakFragment, "Tweak(0,1,-0,1)");
    // Nothing passes the filter, so the second argument is left empty rather than falling back to
    // a default.
    row("Tweak, nothing left", 1, controls::tweakSwitch, controls::tweakSaturation, "中文", "",
        controls::tweakFragment, "Tweak(0,,0,1)");
    // Levels fragments end with a space, and the gamma lands in the second of five arguments.
    row("Levels gamma", 2, controls::levelsSwitch, controls::levelsGamma, "中5", "5",
        controls::levelsFragment, "Levels(0,5,255,0,255) ");
    row("Levels output low", 2, controls::levelsSwitch, controls::levelsOutputLow, "减-3。", "-3",
        controls::levelsFragment, "Levels(0,1.4,255,-3,255) ");
    // The Sharpen fragment written after an edit of the amount begins with a space.
    row("Sharpen amount", 1, controls::sharpenSwitch, controls::sharpenAmount, "中0.5", "0.5",
        controls::sharpenFragment, " Sharpen(0.5)");
}

// The box's text is selected, as when the user starts over, then an input method shows its
// pre-edit text and commits.
void TestInputMethod::committedTextFiltered()
{
    QFETCH(int, page);
    QFETCH(QString, groupSwitch);
    QFETCH(QString, box);
    QFETCH(QString, committed);
    QFETCH(QString, text);
    QFETCH(QString, fragmentBox);
    QFETCH(QString, fragment);
    f->find<QTabWidget>(controls::tabs)->setCurrentIndex(page);
    auto* check = f->find<QCheckBox>(groupSwitch);
    // Clicks 5 pixels from the left edge at half height instead of at the widget centre.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(5, check->height() / 2));
    QVERIFY(check->isChecked());
    auto* input = f->find<TextBox>(box);
    QVERIFY(!input->isReadOnly());
    input->setFocus();
    // Selecting all makes the commit replace the whole text, so afterwards the box holds exactly
    // the filtered commit.
    input->selectAll();

    // The pre-edit alone must leave no trace, because the comparison below sees only the filtered
    // commit.
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(input, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(input, &commit);
    QCOMPARE(input->text(), text);
    QCOMPARE(f->find<TextBox>(fragmentBox)->text(), fragment);
}

void TestInputMethod::readOnlyBoxTakesNoCommit_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("box");

    // The rows on pages 0 to 2 are inputs of groups still off after startup; the last row is a
    // fragment box.
    QTest::newRow("subtitle path, group off") << 0 << controls::textSub1Path;
    QTest::newRow("image subtitle path, group off") << 0 << controls::vobSubPath;
    QTest::newRow("crop input, group off") << 0 << controls::cropLeft;
    QTest::newRow("Tweak input, group off") << 1 << controls::tweakHue;
    QTest::newRow("Levels gamma, group off") << 2 << controls::levelsGamma;
    QTest::newRow("fragment box") << 0 << controls::cropFragment;
}

// A box that cannot be typed into takes nothing from an input method either: Qt lets input
// methods on read-only line edits, and a Chinese commit into a switched-off subtitle row's path
// would otherwise put a TextSub line into the next script.
void TestInputMethod::readOnlyBoxTakesNoCommit()
{
    QFETCH(int, page);
    QFETCH(QString, box);
    f->find<QTabWidget>(controls::tabs)->setCurrentIndex(page);
    auto* input = f->find<TextBox>(box);
    QVERIFY(input->isReadOnly());
    // The text and the generated script are taken before the commit so that both can be compared
    // after it.
    const QString before = input->text();
    QTest::mouseClick(f->find<QWidget>(controls::generate), Qt::LeftButton);
    const QByteArray script = test::fileBytes(f->previewPath());
    input->setFocus();

    QInputMethodEvent preedit(QStringLiteral("zi"), {});
    QApplication::sendEvent(input, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("字5"));
    QApplication::sendEvent(input, &commit);
    QCOMPARE(input->text(), before);
    QTest::mouseClick(f->find<QWidget>(controls::generate), Qt::LeftButton);
    // Regenerating after the commit must write the same bytes, which shows that nothing from the
    // commit reached the script.
    QCOMPARE(test::fileBytes(f->previewPath()), script);
}

QTEST_MAIN(TestInputMethod)
#include "tst_inputmethod.moc"
