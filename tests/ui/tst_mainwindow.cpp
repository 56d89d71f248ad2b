#include "core/codepage.h"
#include "core/script.h"
#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/settings.h"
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

namespace {

// Replaces the box's text as a user would: select everything, then type.
void typeInto(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
}

QStringList scriptLines(const QByteArray& bytes)
{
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
    QCOMPARE(w->findChild<QComboBox*>("组合框1")->currentText(), QStringLiteral("不改变帧率"));
    QCOMPARE(w->findChild<QComboBox*>("组合框4")->currentText(),
             QStringLiteral("DirectShowSource"));
    QCOMPARE(w->findChild<QComboBox*>("组合框2")->currentText(), QStringLiteral("ConvertToYV12"));
    auto* calcRate = w->findChild<QComboBox*>("组合框3");
    QCOMPARE(calcRate->currentText(), QStringLiteral("23.976"));
    QCOMPARE(calcRate->currentIndex(), -1);

    const QStringList disabled = {"按钮3",  "按钮8", "按钮9",  "按钮10",           "按钮之视频信息",
                                  "按钮12", "按钮7", "按钮11", "按钮详细预览播放", "按钮4"};
    for (auto* button : w->findChildren<QPushButton*>())
        QCOMPARE(button->isEnabled(), !disabled.contains(button->objectName()));

    auto* tabs = w->findChild<QTabWidget*>("高级选择夹1");
    QCOMPARE(tabs->count(), 5);
    const QStringList captions = {" 主要 ", " 滤镜 ", " 其他 ", " 帮助 ", " 关于 "};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(tabs->tabText(i), captions[i]);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("   Morvane3.0  -- ")));
    QCOMPARE(f->find<TextBox>("编辑框6")->text(), QStringLiteral("0"));
    QVERIFY(f->find<TextBox>("编辑框6")->isReadOnly());
}

void TestMainWindow::typicalRoad()
{
    const QString video = QStringLiteral("E:\\video\\clip.avi");
    f->answers << video;
    click(w->findChild<QPushButton*>("按钮2"));
    QCOMPARE(f->find<TextBox>("编辑框1")->text(), video);
    QVERIFY(w->findChild<QPushButton*>("按钮之视频信息")->isEnabled());

    click(w->findChild<QCheckBox*>("选择框1"));
    typeInto(f->find<TextBox>("编辑框6"), "8");
    QCOMPARE(f->find<TextBox>("编辑框10")->text(), QStringLiteral("crop(8,0,-0,-0)"));

    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    const QByteArray written = fileBytes(f->previewPath());
    const QStringList lines = scriptLines(written);
    QCOMPARE(lines.size(), 22);
    const QString sep = pathSeparator();
    QCOMPARE(lines[0], "LoadPlugin(\"" + f->folder() + sep + "LP" + sep + "UnDot.dll\")");
    QCOMPARE(lines[7], "DirectShowSource(\"" + video + "\",convertFPS=True)");
    QCOMPARE(lines[9], QStringLiteral("crop(8,0,-0,-0)"));
    QCOMPARE(written, toCodePage(w->findChild<ScriptPane*>("超级编辑框1")->text()));
    QCOMPARE(w->scriptText(), fromCodePage(written));
    QVERIFY(w->findChild<QPushButton*>("按钮12")->isEnabled());
    QVERIFY(w->findChild<QPushButton*>("按钮详细预览播放")->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>("按钮7")->isEnabled());
    QVERIFY(f->messages.isEmpty());

    // Generating twice without changes writes the same bytes.
    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    QCOMPARE(fileBytes(f->previewPath()), written);
}

void TestMainWindow::sharpenSequence()
{
    auto* amount = f->find<TextBox>("编辑框30");
    auto* fragment = f->find<TextBox>("编辑框31");
    QSignalSpy writes(fragment, &TextBox::changed);
    click(w->findChild<QCheckBox*>("选择框7"));
    QCOMPARE(amount->text(), QStringLiteral("0.2"));
    // The amount's own handler writes first, the switch's write comes after it.
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes[0][0].toString(), QStringLiteral(" Sharpen(0.2)"));
    QCOMPARE(fragment->text(), QStringLiteral("Sharpen(0.2)"));

    typeInto(amount, "0.5");
    QCOMPARE(fragment->text(), QStringLiteral(" Sharpen(0.5)"));
    click(w->findChild<QCheckBox*>("选择框7"));
    QCOMPARE(fragment->text(), QString());
    QCOMPARE(amount->text(), QStringLiteral("0.5"));
    click(w->findChild<QCheckBox*>("选择框7"));
    QCOMPARE(amount->text(), QStringLiteral("0.2"));
    QCOMPARE(fragment->text(), QStringLiteral("Sharpen(0.2)"));
    typeInto(amount, "0.4");
    QCOMPARE(fragment->text(), QStringLiteral(" Sharpen(0.4)"));
}

void TestMainWindow::denoiseAndFlip()
{
    auto* fragment = f->find<TextBox>("编辑框29");
    auto* add = w->findChild<QPushButton*>("按钮4");
    auto* toggle = w->findChild<QCheckBox*>("选择框6");
    QCOMPARE(fragment->palette().color(QPalette::Base), QColor(Qt::white));
    click(toggle);
    QVERIFY(add->isEnabled());
    click(add);
    click(add);
    QCOMPARE(fragment->text(), QStringLiteral("undot().undot().undot()"));
    click(toggle);
    QCOMPARE(fragment->text(), QString());
    QVERIFY(!add->isEnabled());
    QVERIFY(fragment->palette().color(QPalette::Base) != QColor(Qt::white));
    click(toggle);
    QCOMPARE(fragment->text(), QStringLiteral("undot()"));

    click(w->findChild<QCheckBox*>("选择框9"));
    QCOMPARE(f->find<TextBox>("编辑框45")->text(), QStringLiteral("FlipVertical()"));
    click(w->findChild<QCheckBox*>("选择框10"));
    QCOMPARE(f->find<TextBox>("编辑框51")->text(), QStringLiteral("Levels(0,1.4,255,0,255) "));
}

void TestMainWindow::zeroEmptiesOnTabThrough()
{
    click(w->findChild<QCheckBox*>("选择框11"));
    QCOMPARE(f->find<TextBox>("编辑框56")->text(), QStringLiteral("Tweak(0,1,0,1)"));
    auto* hue = f->find<TextBox>("编辑框52");
    hue->setFocus();
    f->find<TextBox>("编辑框53")->setFocus();
    QCOMPARE(hue->text(), QString());
    QCOMPARE(f->find<TextBox>("编辑框56")->text(), QStringLiteral("Tweak(,1,0,1)"));
}

void TestMainWindow::disabledInputKeepsItsZero()
{
    auto* left = f->find<TextBox>("编辑框6");
    for (int i = 0; i < 3; ++i) {
        left->setFocus();
        f->find<TextBox>("编辑框7")->setFocus();
    }
    QCOMPARE(left->text(), QStringLiteral("0"));
    // Switched on and off again, it is read-only once more and keeps whatever it shows.
    click(w->findChild<QCheckBox*>("选择框1"));
    click(w->findChild<QCheckBox*>("选择框1"));
    left->setFocus();
    f->find<TextBox>("编辑框7")->setFocus();
    QCOMPARE(left->text(), QStringLiteral("0"));
    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[9], QString());
}

void TestMainWindow::typedFrameRateCountsAsNoItem()
{
    auto* rate = w->findChild<QComboBox*>("组合框1");
    typeInto(rate->lineEdit(), "30");
    QTest::keyClick(rate->lineEdit(), Qt::Key_Return);
    QCOMPARE(rate->count(), 5);
    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[7],
             QStringLiteral("DirectShowSource(\"\",30,convertFPS=True)"));
    QCOMPARE(composeScript(w->readForm()).frameRateArg, QStringLiteral(",30"));
}

void TestMainWindow::loaderSwitchesFrameRateBox()
{
    auto* loader = w->findChild<QComboBox*>("组合框4");
    auto* rate = w->findChild<QComboBox*>("组合框1");
    rate->setCurrentIndex(2);
    loader->setFocus();
    QTest::keyClick(loader, Qt::Key_Down);
    QCOMPARE(loader->currentText(), QStringLiteral("AVISource"));
    QVERIFY(!rate->isEnabled());
    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[7], QStringLiteral("AVISource(\"\")"));
    QTest::keyClick(loader, Qt::Key_Up);
    QVERIFY(rate->isEnabled());
    QCOMPARE(rate->currentText(), QStringLiteral("25.000"));
}

void TestMainWindow::cropRightMinusDoubles()
{
    click(w->findChild<QCheckBox*>("选择框1"));
    typeInto(f->find<TextBox>("编辑框8"), "-4");
    QCOMPARE(f->find<TextBox>("编辑框10")->text(), QStringLiteral("crop(0,0,--4,-0)"));
    typeInto(f->find<TextBox>("编辑框7"), "");
    QCOMPARE(f->find<TextBox>("编辑框10")->text(), QStringLiteral("crop(0,,--4,-0)"));
}

void TestMainWindow::focusLossRewrites_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");

    // 编辑框6 is an integer input of crop, 编辑框52 a decimal input of Tweak.
    QTest::newRow("integer tail dropped") << "编辑框6"
                                          << "12abc"
                                          << "12";
    QTest::newRow("integer no number") << "编辑框6"
                                       << "abc"
                                       << "";
    QTest::newRow("integer leading zeros") << "编辑框6"
                                           << "007"
                                           << "7";
    QTest::newRow("integer clamped") << "编辑框6"
                                     << "99999999999"
                                     << "2147483647";
    QTest::newRow("integer clamped low") << "编辑框6"
                                         << "-99999999999"
                                         << "-2147483648";
    QTest::newRow("decimal six digits") << "编辑框52"
                                        << "1.23456789"
                                        << "1.23457";
    QTest::newRow("decimal exponent form") << "编辑框52"
                                           << "1234567"
                                           << "1.23457e+006";
    QTest::newRow("decimal zero empties") << "编辑框52"
                                          << "0.0"
                                          << "";
    QTest::newRow("decimal padded") << "编辑框52"
                                    << "00.50"
                                    << "0.5";
}

void TestMainWindow::focusLossRewrites()
{
    QFETCH(QString, box);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    click(w->findChild<QCheckBox*>("选择框1"));
    click(w->findChild<QCheckBox*>("选择框11"));
    auto* input = f->find<TextBox>(box);
    input->setFocus();
    input->selectAll();
    input->insert(pasted); // what a paste does: no character filtering
    QCOMPARE(input->text(), pasted);
    f->find<TextBox>("编辑框1")->setFocus();
    QCOMPARE(input->text(), shown);
    // The caret goes where the selection began: after a paste that is its end, within the text.
    QCOMPARE(input->cursorPosition(), qMin(pasted.size(), shown.size()));
}

void TestMainWindow::typingIsFiltered()
{
    click(w->findChild<QCheckBox*>("选择框1"));
    click(w->findChild<QCheckBox*>("选择框11"));
    auto* integer = f->find<TextBox>("编辑框6");
    typeInto(integer, "a1.-e2");
    QCOMPARE(integer->text(), QStringLiteral("1-2"));
    QTest::keyClick(integer, Qt::Key_Backspace);
    QCOMPARE(integer->text(), QStringLiteral("1-"));
    auto* decimal = f->find<TextBox>("编辑框52");
    typeInto(decimal, "a1.-e2");
    QCOMPARE(decimal->text(), QStringLiteral("1.-2"));
    auto* video = f->find<TextBox>("编辑框1");
    typeInto(video, "a1.-e2");
    QCOMPARE(video->text(), QStringLiteral("a1.-e2"));
}

void TestMainWindow::twoDroppedFiles()
{
    click(w->findChild<QCheckBox*>("选择框4"));
    auto* row1 = f->find<TextBox>("编辑框2");
    QVERIFY(dropFiles(row1, {"/tmp/a b.srt", "/tmp/c.ass"}));
    // A drop gives the paths as the platform writes them.
    const QString dropped = QDir::toNativeSeparators("/tmp/a b.srt\r\n/tmp/c.ass\r\n");
    QCOMPARE(row1->text(), dropped);
    QCOMPARE(w->textSubtitles().fragment(0), "TextSub(\"" + dropped + "\")");
}

void TestMainWindow::refusedDropChangesNothing()
{
    auto* row2 = f->find<TextBox>("编辑框18");
    QVERIFY(!dropFiles(row2, {"/tmp/a.srt"}));
    QCOMPARE(row2->text(), QString());
    QVERIFY(!dropFiles(f->find<TextBox>("编辑框24"), {"/tmp/a.idx"}));
    click(w->findChild<QCheckBox*>("选择框5"));
    QVERIFY(dropFiles(f->find<TextBox>("编辑框24"), {"/tmp/a.idx"}));
    QCOMPARE(w->vobSubtitle().fragment(0),
             "VobSub(\"" + QDir::toNativeSeparators("/tmp/a.idx") + "\")");
}

void TestMainWindow::videoDropLeavesInfoButton()
{
    QVERIFY(dropFiles(f->find<TextBox>("编辑框1"), {"/tmp/v.avi"}));
    QCOMPARE(f->find<TextBox>("编辑框1")->text(), QDir::toNativeSeparators("/tmp/v.avi"));
    QVERIFY(!w->findChild<QPushButton*>("按钮之视频信息")->isEnabled());
}

void TestMainWindow::pickerWritesEachTimeAndCancelDoesNothing()
{
    click(w->findChild<QCheckBox*>("选择框4"));
    auto* row2 = f->find<TextBox>("编辑框18");
    QSignalSpy changes(row2, &TextBox::changed);
    f->answers << "D:\\sub\\a.ass"
               << "D:\\sub\\a.ass";
    click(w->findChild<QPushButton*>("按钮8"));
    click(w->findChild<QPushButton*>("按钮8"));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(w->textSubtitles().fragment(1), QStringLiteral("TextSub(\"D:\\sub\\a.ass\")"));
    QCOMPARE(f->requests.last().initialPath, QStringLiteral("D:\\sub\\a.ass"));
    QCOMPARE(f->requests.last().filter, QStringLiteral("字幕文件|*srt;*ssa;*ass"));

    click(w->findChild<QPushButton*>("按钮8")); // cancelled
    QCOMPARE(changes.size(), 2);
    QCOMPARE(row2->text(), QStringLiteral("D:\\sub\\a.ass"));
}

void TestMainWindow::subtitleGroupKeepsPathsWhileOff()
{
    auto* toggle = w->findChild<QCheckBox*>("选择框4");
    click(toggle);
    typeInto(f->find<TextBox>("编辑框17"), "c.ass");
    QCOMPARE(w->textSubtitles().fragment(2), QStringLiteral("TextSub(\"c.ass\")"));
    click(toggle);
    QCOMPARE(w->textSubtitles().fragment(2), QString());
    QVERIFY(f->find<TextBox>("编辑框17")->isReadOnly());
    QVERIFY(!w->findChild<QPushButton*>("按钮9")->isEnabled());
    click(toggle);
    QCOMPARE(w->textSubtitles().fragment(2), QStringLiteral("TextSub(\"c.ass\")"));
}

void TestMainWindow::writeFailureToldTwice()
{
    QVERIFY(QDir(f->folder()).rmdir(QStringLiteral("临时文件")));
    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    const QString text =
        QStringLiteral("生产AVS成功，但写出失败，检查 临时文件 这个文件夹是否存在，并可写入数据");
    QCOMPARE(f->messages.size(), 2);
    QCOMPARE(f->messages[0].text, text);
    QCOMPARE(f->messages[0].icon, MessageIcon::Information);
    QCOMPARE(f->messages[1].text, text);
    QCOMPARE(f->messages[1].icon, MessageIcon::Error);
    QCOMPARE(f->messages[1].title, QStringLiteral("信息："));
    QVERIFY(!w->findChild<ScriptPane*>("超级编辑框1")->text().isEmpty());
    QVERIFY(w->findChild<QPushButton*>("按钮12")->isEnabled());
    QVERIFY(w->findChild<QPushButton*>("按钮详细预览播放")->isEnabled());
    QVERIFY(!QDir(f->folder()).exists(QStringLiteral("临时文件"))); // never created
}

void TestMainWindow::calculatorAndReset()
{
    typeInto(f->find<TextBox>("编辑框39"), "1");
    typeInto(f->find<TextBox>("编辑框40"), "2");
    typeInto(f->find<TextBox>("编辑框41"), "3");
    typeInto(f->find<TextBox>("编辑框34"), "0");
    click(w->findChild<QPushButton*>("按钮5")); // takes the focus: the "0" empties first
    QCOMPARE(f->find<TextBox>("编辑框34")->text(), QString());
    QCOMPARE(f->find<TextBox>("编辑框37")->text(), QStringLiteral("0"));
    QCOMPARE(f->find<TextBox>("编辑框42")->text(), QStringLiteral("3723"));
    QCOMPARE(f->find<TextBox>("编辑框44")->text(), QStringLiteral("89263"));
    QCOMPARE(f->find<TextBox>("编辑框43")->text(), QStringLiteral("Trim(0,89263)"));
    click(w->findChild<QPushButton*>("按钮1生成AVS"));
    QCOMPARE(scriptLines(fileBytes(f->previewPath()))[19], QStringLiteral("Trim(0,89263)"));

    w->findChild<QComboBox*>("组合框3")->setEditText("25.000");
    click(w->findChild<QPushButton*>("按钮13"));
    for (const char* name :
         {"编辑框34", "编辑框35", "编辑框36", "编辑框39", "编辑框40", "编辑框41"})
        QCOMPARE(f->find<TextBox>(name)->text(), QStringLiteral("0"));
    for (const char* name : {"编辑框37", "编辑框38", "编辑框42", "编辑框44", "编辑框43"})
        QCOMPARE(f->find<TextBox>(name)->text(), QString());
    QCOMPARE(w->findChild<QComboBox*>("组合框3")->currentText(), QStringLiteral("23.976"));
}

void TestMainWindow::startupRestoresPlayer()
{
    // A second window on the same folder, after a player and its icon were stored.
    const QString player = f->folder() + "/player";
    QFile(player).open(QIODevice::WriteOnly);
    QFile icon(f->folder() + "/临时文件/播放器图标.ico");
    QVERIFY(icon.open(QIODevice::WriteOnly));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(&icon, "ICO");
    icon.close();
    QVERIFY(writeSetting(f->folder() + "/配置.ini", playerSection, playerKey, player));

    MainWindow second(f->services);
    QCOMPARE(second.outsidePrograms().playerPath(), player);
    QCOMPARE(second.outsidePrograms().mediaInfoPath(), paths::mediaInfo(f->services.programFolder));
    const QPixmap shown = second.findChild<QLabel*>("图片框播放器图标")->pixmap();
    QCOMPARE(shown.size(), QSize(32, 32));
    QCOMPARE(shown.toImage().pixelColor(5, 5), QColor(Qt::red));
}

void TestMainWindow::escapeCloses()
{
    f->find<TextBox>("编辑框1")->setFocus();
    QTest::keyClick(f->find<TextBox>("编辑框1"), Qt::Key_Escape);
    QVERIFY(!w->isVisible());
}

void TestMainWindow::dragOnFreeSpotMoves()
{
    const QPoint start = w->pos();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(700, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(730, 25), w->mapToGlobal(QPointF(730, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(730, 25));
    QCOMPARE(w->pos(), start + QPoint(30, 20));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
