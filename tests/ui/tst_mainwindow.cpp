/*
 * Exercises the main window through its widgets the way a user would, with clicks, typed keys,
 * drops, focus changes and the fixture's queued dialog answers. It then checks the boxes, the
 * fragment boxes, the script pane and the preview file written by the generate button. init builds
 * a fresh fixture and waits until the window is active, and cleanup drops both the fixture and the
 * raw window pointer, so tests never share state. Many tests click a group's check box first,
 * because a group's inputs are read-only and its fragment empty while it is off.
 */
#include "core/codepage.h"
#include "core/script.h"
#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/settings.h"
#include "tests/support/filebytes.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/optiongroups.h"
#include "ui/outsideprograms.h"
#include "ui/widgets/droptarget.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/textbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

using namespace morvane;
namespace controls = morvane::test::controls;
using morvane::test::fileBytes;

namespace {

// Replaces the box's text as a user would: select everything, then type.
void typeInto(QLineEdit* box, const QString& text)
{
    // setFocus first so the key clicks reach this box, then selectAll so that typing replaces the
    // old text; for empty text one Backspace deletes the selection.
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

void click(QAbstractButton* button)
{
    // Clicks 5 pixels from the left edge at half height, rather than at the centre QTest uses by
    // default.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
}

QStringList scriptLines(const QByteArray& bytes)
{
    // Lines of the written file are separated by CRLF; decoding through the code page first gives
    // back the pane's characters.
    return fromCodePage(bytes).split(QStringLiteral("\r\n"));
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initialState();
    void typicalRoad();
    void sharpenSequence();
    void denoiseAndFlip();
    void zeroEmptiesOnTabThrough();
    void disabledInputKeepsItsZero();
    void typedFrameRateCountsAsNoItem();
    void loaderSwitchesFrameRateBox();
    void cropRightMinusDoubles();
    void focusLossRewrites_data();
    void focusLossRewrites();
    void typingIsFiltered();
    void twoDroppedFiles();
    void refusedDropChangesNothing();
    void videoDropLeavesInfoButton();
    void pickerWritesEachTimeAndCancelDoesNothing();
    void subtitleGroupKeepsPathsWhileOff();
    void writeFailureToldTwice();
    void calculatorAndReset();
    void startupRestoresPlayer();
    void escapeCloses();
    void dragOnFreeSpotMoves();

private:
    std::unique_ptr<WindowFixture> f;
    // Points into the fixture's window and is cleared together with it, so no test sees a pointer
    // left over from the one before.
    MainWindow* w = nullptr;
};

void TestMainWindow::init()
{
    f = std::make_unique<WindowFixture>();
    w = &f->window();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
}

void TestMainWindow::cleanup()
{
    f.reset();
    w = nullptr;
}

void TestMainWindow::initialState()
{
    QCOMPARE(w->findChild<QComboBox*>(controls::frameRate)->currentText(),
             QStringLiteral("不改变帧率"));
    QCOMPARE(w->findChild<QComboBox*>(controls::loader)->currentText(),
             QStringLiteral("DirectShowSource"));
    QCOMPARE(w->findChild<QComboBox*>(controls::colourSpace)->currentText(),
             QStringLiteral("ConvertToYV12"));
    auto* calcRate = w->findChild<QComboBox*>(controls::calcFrameRate);
    QCOMPARE(calcRate->currentText(), QStringLiteral("23.976"));
    // The rate shows as edit text while no item is current, which is why the index is -1.
    QCOMPARE(calcRate->currentIndex(), -1);

    const QStringList disabled = {controls::textSub1Picker, controls::textSub2Picker,
                                  controls::textSub3Picker, controls::vobSubPicker,
                                  controls::videoInfo,      controls::mount,
                                  controls::play,           controls::pause,
                                  controls::playExternally, controls::denoiseAdd};
    // Every push button must be enabled exactly when its name is not in the list above.
    for (auto* button : w->findChildren<QPushButton*>())
        QCOMPARE(button->isEnabled(), !disabled.contains(button->objectName()));

    auto* tabs = w->findChild<QTabWidget*>(controls::tabs);
    QCOMPARE(tabs->count(), 5);
    // Each caption carries a space on both sides.
    const QStringList captions = {" 主要 ", " 滤镜 ", " 其他 ", " 帮助 ", " 关于 "};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tabs->tabText(i), captions[i]);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("   Morvane3.0  -- ")));
    QCOMPARE(f->find<TextBox>(controls::cropLeft)->text(), QStringLiteral("0"));
    // A crop input starts as 0 and read-only because its group is off.
    QVERIFY(f->find<TextBox>(controls::cropLeft)->isReadOnly());
}

void TestMainWindow::typicalRoad()
{
    const QString video = QStringLiteral("E:\\video\\clip.avi");
    // The fixture hands queued answers to the file dialog in order, and the click below takes this
    // one.
    f->answers << video;
    click(w->findChild<QPushButton*>(controls::chooseVideo));
    QCOMPARE(f->find<TextBox>(controls::videoPath)->text(), video);
    QVERIFY(w->findChild<QPushButton*>(controls::videoInfo)->isEnabled());

    click(w->findChild<QCheckBox*>(controls::cropSwitch));
    typeInto(f->find<TextBox>(controls::cropLeft), "8");
    // Only the left value is typed; right and bottom follow a minus sign the fragment writes
    // itself, so their zeros show as -0.
    QCOMPARE(f->find<TextBox>(controls::cropFragment)->text(), QStringLiteral("crop(8,0,-0,-0)"));

    click(w->findChild<QPushButton*>(controls::generate));
    const QByteArray written = fileBytes(f->previewPath());
    const QStringList lines = scriptLines(written);
    // Line indices used here and in later tests: 0 loads UnDot, 7 is the source line, 9 the crop
    // line, and 19 holds Trim in calculatorAndReset.
    QCOMPARE(lines.size(), 22);
    const QString sep = pathSeparator();
    QCOMPARE(lines[0], "LoadPlugin(\"" + f->folder() + sep + "LP" + sep + "UnDot.dll\")");
    QCOMPARE(lines[7], "DirectShowSource(\"" + video + "\",convertFPS=True)");
    QCOMPARE(lines[9], QStringLiteral("crop(8,0,-0,-0)"));
    // The file holds the pane's text encoded through the code page, and scriptText matches the
    // same bytes decoded back.
    QCOMPARE(written, toCodePage(w->findChild<ScriptPane*>(controls::scriptPane)->text()));
    QCOMPARE(w->scriptText(), fromCodePage(written));
    QVERIFY(w->findChild<QPushButton*>(controls::mount)->isEnabled());
    QVERIFY(w->findChild<QPushButton*>(controls::playExternally)->isEnabled());
    // Generating enables mounting and playing externally but leaves play disabled.
    QVERIFY(!w->findChild<QPushButton*>(controls::play)->isEnabled());
    QVERIFY(f->messages.isEmpty());

    // Generating twice without changes writes the same bytes.
    click(w->findChild<QPushButton*>(controls::generate));
    QCOMPARE(fileBytes(f->previewPath()), written);
}

void TestMainWindow::sharpenSequence()
{
    auto* amount = f->find<TextBox>(controls::sharpenAmount);
    auto* fragment = f->find<TextBox>(controls::sharpenFragment);
    // Counts every changed signal of the fragment box, including those fired while the switch's
    // handler runs.
    QSignalSpy writes(fragment, &TextBox::changed);
    click(w->findChild<QCheckBox*>(controls::sharpenSwitch));
    QCOMPARE(amount->text(), QStringLiteral("0.2"));
    // The amount's own handler writes first, the switch's write comes after it.
    QCOMPARE(writes.size(), 2);
    // The first write, from the amount's handler, has a leading space; the switch's later write
    // has none, and that is the text that stays.
    QCOMPARE(writes[0][0].toString(), QStringLiteral(" Sharpen(0.2)"));
    QCOMPARE(fragment->text(), QStringLiteral("Sharpen(0.2)"));

    typeInto(amount, "0.5");
    QCOMPARE(fragment->text(), QStringLiteral(" Sharpen(0.5)"));
    click(w->findChild<QCheckBox*>(controls::sharpenSwitch));
    // Switching off empties the fragment but keeps the typed amount, while switching on again
    // resets the amount to 0.2.
    QCOMPARE(fragment->text(), QString());
    QCOMPARE(amount->text(), QStringLiteral("0.5"));
    click(w->findChild<QCheckBox*>(controls::sharpenSwitch));
    QCOMPARE(amount->text(), QStringLiteral("0.2"));
    QCOMPARE(fragment->text(), QStringLiteral("Sharpen(0.2)"));
    typeInto(amount, "0.4");
    QCOMPARE(fragment->text(), QStringLiteral(" Sharpen(0.4)"));
}

void TestMainWindow::denoiseAndFlip()
{
    auto* fragment = f->find<TextBox>(controls::denoiseFragment);
    auto* add = w->findChild<QPushButton*>(controls::denoiseAdd);
    auto* toggle = w->findChild<QCheckBox*>(controls::denoiseSwitch);
    // Before the first toggle the fragment's base colour is white; after the group has been
    // switched off once, it is not.
    QCOMPARE(fragment->palette().color(QPalette::Base), QColor(Qt::white));
    click(toggle);
    QVERIFY(add->isEnabled());
    click(add);
    click(add);
    // The switch writes one undot(), and each of the two presses adds .undot() to it.
    QCOMPARE(fragment->text(), QStringLiteral("undot().undot().undot()"));
    click(toggle);
    QCOMPARE(fragment->text(), QString());
    QVERIFY(!add->isEnabled());
    QVERIFY(fragment->palette().color(QPalette::Base) != QColor(Qt::white));
    click(toggle);
    // Switching back on restarts the chain at a single undot() instead of restoring the three.
    QCOMPARE(fragment->text(), QStringLiteral("undot()"));

    click(w->findChild<QCheckBox*>(controls::flipSwitch));
    QCOMPARE(f->find<TextBox>(controls::flipFragment)->text(), QStringLiteral("FlipVertical()"));
    click(w->findChild<QCheckBox*>(controls::levelsSwitch));
    // The Levels fragment keeps its trailing space.
    QCOMPARE(f->find<TextBox>(controls::levelsFragment)->text(),
             QStringLiteral("Levels(0,1.4,255,0,255) "));
}

void TestMainWindow::zeroEmptiesOnTabThrough()
{
    click(w->findChild<QCheckBox*>(controls::tweakSwitch));
    QCOMPARE(f->find<TextBox>(controls::tweakFragment)->text(), QStringLiteral("Tweak(0,1,0,1)"));
    auto* hue = f->find<TextBox>(controls::tweakHue);
    // Moving focus from the hue box to the saturation box is what empties the 0, and the fragment
    // then gets an empty first argument.
    hue->setFocus();
    f->find<TextBox>(controls::tweakSaturation)->setFocus();
    QCOMPARE(hue->text(), QString());
    QCOMPARE(f->find<TextBox>(controls::tweakFragment)->text(), QStringLiteral("Tweak(,1,0,1)"));
}

void TestMainWindow::disabledInputKeepsItsZero()
{
    auto* left = f->find<TextBox>(controls::cropLeft);
    // Focus passes through the read-only box three times and its 0 stays each time, unlike an
    // editable input.
    for (int i = 0; i < 3; ++i) {
        left->setFocus();
        f->find<TextBox>(controls::cropTop)->setFocus();
    }
    QCOMPARE(left->text(), QStringLiteral("0"));
    // Switched on and off again, it is read-only once more and keeps whatever it shows.
    click(w->findChild<QCheckBox*>(controls::cropSwitch));
    click(w->findChild<QCheckBox*>(controls::cropSwitch));
    left->setFocus();
    f->find<TextBox>(controls::cropTop)->setFocus();
    QCOMPARE(left->text(), QStringLiteral("0"));
    click(w->findChild<QPushButton*>(controls::generate));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[9], QString());
}

void TestMainWindow::typedFrameRateCountsAsNoItem()
{
    auto* rate = w->findChild<QComboBox*>(controls::frameRate);
    // Typed and confirmed with Return, the text is used as the rate without adding a sixth item to
    // the list of five.
    typeInto(rate->lineEdit(), "30");
    QTest::keyClick(rate->lineEdit(), Qt::Key_Return);
    QCOMPARE(rate->count(), 5);
    click(w->findChild<QPushButton*>(controls::generate));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[7],
             QStringLiteral("DirectShowSource(\"\",30,convertFPS=True)"));
    // The composed frame-rate argument carries its leading comma, so 30 becomes ,30.
    QCOMPARE(composeScript(w->readForm()).frameRateArg, QStringLiteral(",30"));
}

void TestMainWindow::loaderSwitchesFrameRateBox()
{
    auto* loader = w->findChild<QComboBox*>(controls::loader);
    auto* rate = w->findChild<QComboBox*>(controls::frameRate);
    // Index 2 is kept while the box is disabled and shows as 25.000 once the loader goes back.
    rate->setCurrentIndex(2);
    loader->setFocus();
    // One Down moves from DirectShowSource to AVISource, which disables the rate box and gives a
    // source line with neither a rate nor convertFPS.
    QTest::keyClick(loader, Qt::Key_Down);
    QCOMPARE(loader->currentText(), QStringLiteral("AVISource"));
    QVERIFY(!rate->isEnabled());
    click(w->findChild<QPushButton*>(controls::generate));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[7], QStringLiteral("AVISource(\"\")"));
    QTest::keyClick(loader, Qt::Key_Up);
    QVERIFY(rate->isEnabled());
    QCOMPARE(rate->currentText(), QStringLiteral("25.000"));
}

void TestMainWindow::cropRightMinusDoubles()
{
    click(w->findChild<QCheckBox*>(controls::cropSwitch));
    typeInto(f->find<TextBox>(controls::cropRight), "-4");
    // The fragment writes its own minus before the right value, so a typed -4 comes out as --4.
    QCOMPARE(f->find<TextBox>(controls::cropFragment)->text(), QStringLiteral("crop(0,0,--4,-0)"));
    typeInto(f->find<TextBox>(controls::cropTop), "");
    // An emptied top box leaves an empty second argument.
    QCOMPARE(f->find<TextBox>(controls::cropFragment)->text(), QStringLiteral("crop(0,,--4,-0)"));
}

void TestMainWindow::focusLossRewrites_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");

    // The crop inputs take integers, the Tweak inputs decimals.
    QTest::newRow("integer tail dropped") << controls::cropLeft << "12abc"
                                          << "12";
    QTest::newRow("integer no number") << controls::cropLeft << "abc"
                                       << "";
    QTest::newRow("integer leading zeros") << controls::cropLeft << "007"
                                           << "7";
    QTest::newRow("integer clamped") << controls::cropLeft << "99999999999"
                                     << "2147483647";
    QTest::newRow("integer clamped low") << controls::cropLeft << "-99999999999"
                                         << "-2147483648";
    // Decimal rows: six significant digits, exponent form with three exponent digits for 1234567,
    // zero written as empty, and padding zeros dropped, so 00.50 shows as 0.5.
    QTest::newRow("decimal six digits") << controls::tweakHue << "1.23456789"
                                        << "1.23457";
    QTest::newRow("decimal exponent form") << controls::tweakHue << "1234567"
                                           << "1.23457e+006";
    QTest::newRow("decimal zero empties") << controls::tweakHue << "0.0"
                                          << "";
    QTest::newRow("decimal padded") << controls::tweakHue << "00.50"
                                    << "0.5";
}

void TestMainWindow::focusLossRewrites()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    click(w->findChild<QCheckBox*>(controls::cropSwitch));
    click(w->findChild<QCheckBox*>(controls::tweakSwitch));
    auto* input = f->find<TextBox>(box);
    input->setFocus();
    input->selectAll();
    input->insert(pasted); // what a paste does: no character filtering
    QCOMPARE(input->text(), pasted);
    // Moving focus to the video path is what triggers the rewrite.
    f->find<TextBox>(controls::videoPath)->setFocus();
    QCOMPARE(input->text(), shown);
    // The caret goes where the selection began: after a paste that is its end, within the text.
    QCOMPARE(input->cursorPosition(), qMin(pasted.size(), shown.size()));
}

void TestMainWindow::typingIsFiltered()
{
    click(w->findChild<QCheckBox*>(controls::cropSwitch));
    click(w->findChild<QCheckBox*>(controls::tweakSwitch));
    auto* integer = f->find<TextBox>(controls::cropLeft);
    // The integer box keeps only digits and minus signs, so from a1.-e2 just 1, - and 2 remain.
    typeInto(integer, "a1.-e2");
    QCOMPARE(integer->text(), QStringLiteral("1-2"));
    QTest::keyClick(integer, Qt::Key_Backspace);
    QCOMPARE(integer->text(), QStringLiteral("1-"));
    auto* decimal = f->find<TextBox>(controls::tweakHue);
    typeInto(decimal, "a1.-e2");
    // The decimal box also keeps the point but still drops e, even though its focus-loss rewrite
    // can itself write an exponent.
    QCOMPARE(decimal->text(), QStringLiteral("1.-2"));
    auto* video = f->find<TextBox>(controls::videoPath);
    typeInto(video, "a1.-e2");
    // The video path box applies no character filter.
    QCOMPARE(video->text(), QStringLiteral("a1.-e2"));
}

void TestMainWindow::twoDroppedFiles()
{
    click(w->findChild<QCheckBox*>(controls::textSubSwitch));
    auto* row1 = f->find<TextBox>(controls::textSub1Path);
    // Both files go into one row, and dropFiles returns whether the drop was accepted.
    QVERIFY(dropFiles(row1, {"/tmp/a b.srt", "/tmp/c.ass"}));
    // A drop gives the paths as the platform writes them.
    const QString dropped = QDir::toNativeSeparators("/tmp/a b.srt\r\n/tmp/c.ass\r\n");
    // Each path is followed by CRLF, including the last one, and the fragment quotes the whole
    // text with the breaks in it.
    QCOMPARE(row1->text(), dropped);
    QCOMPARE(w->textSubtitles().fragment(0), "TextSub(\"" + dropped + "\")");
}

void TestMainWindow::refusedDropChangesNothing()
{
    auto* row2 = f->find<TextBox>(controls::textSub2Path);
    // With the text subtitle group off the drop is refused and the row stays empty; the image
    // subtitle box also refuses until its own switch is on.
    QVERIFY(!dropFiles(row2, {"/tmp/a.srt"}));
    QCOMPARE(row2->text(), QString());
    QVERIFY(!dropFiles(f->find<TextBox>(controls::vobSubPath), {"/tmp/a.idx"}));
    click(w->findChild<QCheckBox*>(controls::vobSubSwitch));
    QVERIFY(dropFiles(f->find<TextBox>(controls::vobSubPath), {"/tmp/a.idx"}));
    QCOMPARE(w->vobSubtitle().fragment(0),
             "VobSub(\"" + QDir::toNativeSeparators("/tmp/a.idx") + "\")");
}

void TestMainWindow::videoDropLeavesInfoButton()
{
    QVERIFY(dropFiles(f->find<TextBox>(controls::videoPath), {"/tmp/v.avi"}));
    QCOMPARE(f->find<TextBox>(controls::videoPath)->text(), QDir::toNativeSeparators("/tmp/v.avi"));
    // A dropped video fills the path but leaves the info button disabled, unlike a video chosen
    // through the dialog in typicalRoad.
    QVERIFY(!w->findChild<QPushButton*>(controls::videoInfo)->isEnabled());
}

void TestMainWindow::pickerWritesEachTimeAndCancelDoesNothing()
{
    click(w->findChild<QCheckBox*>(controls::textSubSwitch));
    auto* row2 = f->find<TextBox>(controls::textSub2Path);
    QSignalSpy changes(row2, &TextBox::changed);
    // The same path is queued twice so that the second choice writes the row again.
    f->answers << "D:\\sub\\a.ass"
               << "D:\\sub\\a.ass";
    click(w->findChild<QPushButton*>(controls::textSub2Picker));
    click(w->findChild<QPushButton*>(controls::textSub2Picker));
    // Two changed signals for two identical choices: the picker writes even when the text does not
    // change.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(w->textSubtitles().fragment(1), QStringLiteral("TextSub(\"D:\\sub\\a.ass\")"));
    // The next dialog opens on the row's current path, with a filter written as
    // description|patterns.
    QCOMPARE(f->requests.last().initialPath, QStringLiteral("D:\\sub\\a.ass"));
    QCOMPARE(f->requests.last().filter, QStringLiteral("字幕文件|*srt;*ssa;*ass"));

    // No answer is left queued for this third click.
    click(w->findChild<QPushButton*>(controls::textSub2Picker)); // cancelled
    QCOMPARE(changes.size(), 2);
    QCOMPARE(row2->text(), QStringLiteral("D:\\sub\\a.ass"));
}

void TestMainWindow::subtitleGroupKeepsPathsWhileOff()
{
    auto* toggle = w->findChild<QCheckBox*>(controls::textSubSwitch);
    click(toggle);
    typeInto(f->find<TextBox>(controls::textSub3Path), "c.ass");
    QCOMPARE(w->textSubtitles().fragment(2), QStringLiteral("TextSub(\"c.ass\")"));
    click(toggle);
    // While off, the fragment is empty, the path box is read-only and the picker is disabled, yet
    // the typed path is kept for when the group comes back on.
    QCOMPARE(w->textSubtitles().fragment(2), QString());
    QVERIFY(f->find<TextBox>(controls::textSub3Path)->isReadOnly());
    QVERIFY(!w->findChild<QPushButton*>(controls::textSub3Picker)->isEnabled());
    click(toggle);
    QCOMPARE(w->textSubtitles().fragment(2), QStringLiteral("TextSub(\"c.ass\")"));
}

void TestMainWindow::writeFailureToldTwice()
{
    // Removing the temporary folder makes writing the preview file fail.
    QVERIFY(QDir(f->folder()).rmdir(QStringLiteral("临时文件")));
    click(w->findChild<QPushButton*>(controls::generate));
    const QString text =
        QStringLiteral("生产AVS成功，但写出失败，检查 临时文件 这个文件夹是否存在，并可写入数据");
    // The same text is shown twice, first as information, then as an error with its own title.
    QCOMPARE(f->messages.size(), 2);
    QCOMPARE(f->messages[0].text, text);
    QCOMPARE(f->messages[0].icon, MessageIcon::Information);
    QCOMPARE(f->messages[1].text, text);
    QCOMPARE(f->messages[1].icon, MessageIcon::Error);
    QCOMPARE(f->messages[1].title, QStringLiteral("信息："));
    // The pane still shows the script, and the buttons that use it are enabled, although the file
    // was not written.
    QVERIFY(!w->findChild<ScriptPane*>(controls::scriptPane)->text().isEmpty());
    QVERIFY(w->findChild<QPushButton*>(controls::mount)->isEnabled());
    QVERIFY(w->findChild<QPushButton*>(controls::playExternally)->isEnabled());
    // Generating does not create the missing folder again.
    QVERIFY(!QDir(f->folder()).exists(QStringLiteral("临时文件"))); // never created
}

void TestMainWindow::calculatorAndReset()
{
    typeInto(f->find<TextBox>(controls::endHours), "1");
    typeInto(f->find<TextBox>(controls::endMinutes), "2");
    typeInto(f->find<TextBox>(controls::endSeconds), "3");
    typeInto(f->find<TextBox>(controls::startHours), "0");
    // The click takes focus from the start hours box, so its 0 empties before the calculation,
    // which still counts the start as 0 seconds.
    click(
        w->findChild<QPushButton*>(controls::calculate)); // takes the focus: the "0" empties first
    QCOMPARE(f->find<TextBox>(controls::startHours)->text(), QString());
    QCOMPARE(f->find<TextBox>(controls::startTotalSeconds)->text(), QStringLiteral("0"));
    // 1 h 2 min 3 s is 3600 + 120 + 3 = 3723 seconds, and at 23.976 frames per second that is
    // 89262.648, shown as 89263.
    QCOMPARE(f->find<TextBox>(controls::endTotalSeconds)->text(), QStringLiteral("3723"));
    QCOMPARE(f->find<TextBox>(controls::endFrames)->text(), QStringLiteral("89263"));
    QCOMPARE(f->find<TextBox>(controls::trimFragment)->text(), QStringLiteral("Trim(0,89263)"));
    click(w->findChild<QPushButton*>(controls::generate));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[19], QStringLiteral("Trim(0,89263)"));

    // The rate is changed first so the reset can be seen putting 23.976 back.
    w->findChild<QComboBox*>(controls::calcFrameRate)->setEditText("25.000");
    click(w->findChild<QPushButton*>(controls::resetCalculator));
    // Reset writes 0 into the six time inputs and empties the five result boxes, Trim's fragment
    // among them.
    for (const QString& name :
         {controls::startHours, controls::startMinutes, controls::startSeconds, controls::endHours,
          controls::endMinutes, controls::endSeconds})
        QCOMPARE(f->find<TextBox>(name)->text(), QStringLiteral("0"));
    for (const QString& name :
         {controls::startTotalSeconds, controls::startFrames, controls::endTotalSeconds,
          controls::endFrames, controls::trimFragment})
        QCOMPARE(f->find<TextBox>(name)->text(), QString());
    QCOMPARE(w->findChild<QComboBox*>(controls::calcFrameRate)->currentText(),
             QStringLiteral("23.976"));
}

void TestMainWindow::startupRestoresPlayer()
{
    // A second window on the same folder, after a player and its icon were stored.
    const QString player = f->folder() + "/player";
    // An empty file is enough to stand at the stored player path.
    QFile(player).open(QIODevice::WriteOnly);
    QFile icon(f->folder() + "/临时文件/播放器图标.ico");
    QVERIFY(icon.open(QIODevice::WriteOnly));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Writes a 32 by 32 red icon to the path the window reads the player's icon from.
    image.save(&icon, "ICO");
    icon.close();
    // Stored in the fixture folder's settings file under the key used for the player choice.
    QVERIFY(writeSetting(f->folder() + "/配置.ini", playerSection, playerKey, player));

    // Built from the same services, this window reads the stored player and icon while it is
    // constructed.
    MainWindow second(f->services);
    QCOMPARE(second.outsidePrograms().playerPath(), player);
    QCOMPARE(second.outsidePrograms().mediaInfoPath(), paths::mediaInfo(f->services.programFolder));
    // The restored icon is shown at its own 32 by 32 size, with its red pixels.
    const QPixmap shown = second.findChild<QLabel*>(controls::playerIcon)->pixmap();
    QCOMPARE(shown.size(), QSize(32, 32));
    QCOMPARE(shown.toImage().pixelColor(5, 5), QColor(Qt::red));
}

void TestMainWindow::escapeCloses()
{
    f->find<TextBox>(controls::videoPath)->setFocus();
    // Escape pressed inside a text box still closes the window.
    QTest::keyClick(f->find<TextBox>(controls::videoPath), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestMainWindow::dragOnFreeSpotMoves()
{
    const QPoint start = w->pos();
    // The press at (700, 5) goes to the window itself; the move event carries the held left button
    // in its buttons argument, and the window follows by the same (30, 20).
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(700, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(730, 25), w->mapToGlobal(QPointF(730, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(730, 25));
    QCOMPARE(w->pos(), start + QPoint(30, 20));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
