#include "preview/player.h"
#include "tests/support/scriptfolder.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace morvane;
using namespace morvane::preview;

// The player in this process, where a test can hold the window's thread between two calls while
// the engine's thread goes on: orders of events that the preview's commands reach only by chance.
class TestPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seekWhilePlayingIsNotAnsweredByTheFramePlayingAskedFor();
    void reloadShowsItsFrameThoughAnEarlierFrameWasStillToBeTaken();
    void followingSwitchesInTheContextMenu();
    void clickOnTheErrorAndItsOrigin();
    void sourceSwitchesInTheContextMenu();
    void menuListsEachLookWithItsKey_data();
    void menuListsEachLookWithItsKey();
    void saveDialogWritesTheFrameShown();

private:
    test::ScriptFolder m_scripts;
};

void TestPlayer::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

namespace {

// The player opens `path` and says it did.
bool opened(Player& player, const QString& path)
{
    QSignalSpy finished(&player, &Player::openFinished);
    return player.open(path) && finished.wait(5000) && finished.first().first().toBool();
}

} // namespace

// Playing asks for the next frame at once; made before the seek and not yet taken, that frame
// still says it is the latest request's when the seek looks for its own.
void TestPlayer::seekWhilePlayingIsNotAnsweredByTheFramePlayingAskedFor()
{
    const QString clip =
        m_scripts.write(QStringLiteral("play.avs"), QStringLiteral("frames=100\nfps=1/1\n"));
    Player player;
    QVERIFY(opened(player, clip));
    QString error;
    QVERIFY(player.play(&error));
    // The next frame is made meanwhile; its signal waits for the event loop.
    QThread::msleep(300);
    QVERIFY(player.seek(40));
    QTRY_COMPARE(player.frameShown(), 40);
    // At one frame a second, nothing else is due for a while.
    QTest::qWait(300);
    QCOMPARE(player.frameShown(), 40);
}

// Playing's next frame is made and its signal waits for the event loop, while a reload opens the
// script again: the engine then holds the reload's frame, which that old signal must not take.
void TestPlayer::reloadShowsItsFrameThoughAnEarlierFrameWasStillToBeTaken()
{
    const QString clip =
        m_scripts.write(QStringLiteral("replay.avs"), QStringLiteral("frames=100\nfps=1/1\n"));
    Player player;
    QVERIFY(opened(player, clip));
    QVERIFY(player.seek(40));
    QString error;
    QVERIFY(player.play(&error));
    QThread::msleep(300);
    QSignalSpy reloaded(&player, &Player::reloadFinished);
    QVERIFY(player.reload());
    QThread::msleep(300); // opened meanwhile, its signal behind the frame's
    QVERIFY(reloaded.wait(5000));
    QCOMPARE(reloaded.first().first().toBool(), true);
    // At one frame a second, the reload's own frame is still the one shown.
    QCOMPARE(player.frameShown(), 40);
    const std::optional<QRgb> shown = player.pixel(0, 0);
    QVERIFY(shown);
    QCOMPARE(qBlue(*shown), 40);
}

namespace {

// The window's right-click menu, item `index` chosen with the mouse as the user would.
void chooseFromMenu(PreviewWindow* window, int index)
{
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    ContextMenu& menu = window->contextMenu();
    QTRY_VERIFY(menu.isVisible());
    QTest::mouseMove(&menu, menu.itemRect(index).center());
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, menu.itemRect(index).center());
    QVERIFY(!menu.isVisible());
}

} // namespace

// Off, a change of the script is let by; on again, the picture catches up with the script.
void TestPlayer::followingSwitchesInTheContextMenu()
{
    const QString path =
        m_scripts.write(QStringLiteral("follow.avs"), QStringLiteral("frames=100\n"));
    Player player;
    QVERIFY(opened(player, path));
    PreviewWindow* window = player.pictureWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(player.following());
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(window->contextMenu().items().value(0).checked, true);
    QTest::keyClick(&window->contextMenu(), Qt::Key_Escape);
    QVERIFY(!window->contextMenu().isVisible());

    chooseFromMenu(window, 0);
    QVERIFY(!player.following());
    m_scripts.write(QStringLiteral("follow.avs"), QStringLiteral("frames=50\n"));
    QTest::qWait(ScriptFollower::quietMs * 3);
    QCOMPARE(player.reloadsFinished(), 0);
    QVERIFY(window->title().endsWith(QStringLiteral("0/100 - 0:00:00.000")));

    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(window->contextMenu().items().value(0).checked, false);
    QTest::keyClick(&window->contextMenu(), Qt::Key_Escape);
    chooseFromMenu(window, 0);
    QVERIFY(player.following());
    QTRY_COMPARE(player.reloadsFinished(), 1);
    QVERIFY(window->title().contains(QStringLiteral("/50 - ")));

    // The menu's other item reloads at once, as F5 does.
    chooseFromMenu(window, 1);
    QTRY_COMPARE(player.reloadsFinished(), 2);
}

// A click on the message asks for its line; a click on the text under it, for the control.
void TestPlayer::clickOnTheErrorAndItsOrigin()
{
    const QString path = m_scripts.write(QStringLiteral("click.avs"),
                                         QStringLiteral("frames=10\nwidth=320\nheight=240\n"));
    Player player;
    QVERIFY(opened(player, path));
    PreviewWindow* window = player.pictureWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    player.setFollowing(false);
    m_scripts.write(QStringLiteral("click.avs"), QStringLiteral("frames=10\n\nSTANDIN_FAIL\n"));
    QSignalSpy reloaded(&player, &Player::reloadFinished);
    QVERIFY(player.reload());
    QVERIFY(reloaded.wait(5000));
    QCOMPARE(reloaded.first().value(2).toInt(), 3);
    player.setErrorOrigin(QStringLiteral("第 3 行来自「裁剪(数字必须为偶数)」"));
    QVERIFY(!window->originArea().isEmpty());

    QSignalSpy line(&player, &Player::errorLineChosen);
    QSignalSpy origin(&player, &Player::errorOriginChosen);
    QTest::mouseClick(window, Qt::LeftButton, {}, window->errorArea().topLeft() + QPoint(4, 4));
    QTest::mouseClick(window, Qt::LeftButton, {}, window->originArea().center());
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(line.size(), 2);
    QCOMPARE(line.first().first().toInt(), 3);
    QCOMPARE(origin.size(), 1);
    QCOMPARE(origin.first().first().toInt(), 3);
    // Away from the message, a click is the picture's and the slider's as ever.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(line.size(), 2);
}

// The menu lists the switch with its key, and choosing it switches as Tab does.
void TestPlayer::sourceSwitchesInTheContextMenu()
{
    const QString path = m_scripts.write(QStringLiteral("switch.avs"),
                                         QStringLiteral("frames=20\nwidth=64\nheight=48\n"));
    Player player;
    QVERIFY(opened(player, path));
    PreviewWindow* window = player.pictureWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QString error;
    QVERIFY(player.setSource(
        QStringLiteral("0\t") + escapedBytes("frames=40\r\nwidth=96\r\nheight=72\r\n"), &error));
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(window->contextMenu().items().value(2).text, QStringLiteral("切换结果与源视频 (Tab)"));
    QTest::keyClick(&window->contextMenu(), Qt::Key_Escape);

    chooseFromMenu(window, 2);
    QTRY_VERIFY(player.showingSource());
    QTRY_VERIFY(window->title().contains(QStringLiteral(" - 源视频 - 0/40 - ")));
    chooseFromMenu(window, 2);
    QVERIFY(!player.showingSource());
    QTRY_VERIFY(window->title().contains(QStringLiteral(" - 结果 - 0/20 - ")));
}

void TestPlayer::menuListsEachLookWithItsKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("zoom"); // the zoom the item chooses; -1: the frame to the clipboard

    QTest::newRow("fit") << "适应窗口 (0)" << static_cast<int>(Zoom::Fit);
    QTest::newRow("1:2") << "缩小到 1:2 (5)" << static_cast<int>(Zoom::Half);
    QTest::newRow("1:1") << "原始大小 1:1 (1)" << static_cast<int>(Zoom::One);
    QTest::newRow("2:1") << "放大到 2:1 (2)" << static_cast<int>(Zoom::Two);
    QTest::newRow("4:1") << "放大到 4:1 (4)" << static_cast<int>(Zoom::Four);
    QTest::newRow("copy") << "复制当前帧 (Ctrl+C)" << -1;
}

// Every zoom and the copy are in the right-click menu, each with the key that does the same;
// chosen there, the item does what its key does, and the zoom shown is checked.
void TestPlayer::menuListsEachLookWithItsKey()
{
    QFETCH(QString, text);
    QFETCH(int, zoom);
    Player player;
    QVERIFY(
        opened(player, m_scripts.write(QStringLiteral("menu.avs"), QStringLiteral("frames=5\n"))));
    PreviewWindow* window = player.pictureWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Away from what the row chooses, so that choosing it shows.
    QTest::keyClick(window, zoom == static_cast<int>(Zoom::Two) ? Qt::Key_4 : Qt::Key_2);
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    const QList<ContextMenu::Item> items = window->contextMenu().items();
    QTest::keyClick(&window->contextMenu(), Qt::Key_Escape);
    int index = -1;
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].text == text)
            index = i;
    }
    QVERIFY2(index >= 0, qPrintable(text));
    chooseFromMenu(window, index);
    if (zoom < 0) {
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(64, 48));
        return;
    }
    QCOMPARE(static_cast<int>(window->zoom()), zoom);
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(window->contextMenu().items().value(index).checked, true);
    QTest::keyClick(&window->contextMenu(), Qt::Key_Escape);
}

// Ctrl+S, a name typed into the real dialog and Enter: the PNG holds the frame that was shown
// at the key, at the clip's size, though the clip went on to another frame meanwhile.
void TestPlayer::saveDialogWritesTheFrameShown()
{
    Player player;
    QVERIFY(
        opened(player, m_scripts.write(QStringLiteral("save.avs"), QStringLiteral("frames=20\n"))));
    PreviewWindow* window = player.pictureWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(player.seek(9));
    QTRY_COMPARE(window->paintedFrame(), 9);
    QTest::keyClick(window, Qt::Key_4);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("save_第9帧.png"));
    QVERIFY(player.seek(12));
    QTRY_COMPARE(window->paintedFrame(), 12);

    const QString path = m_scripts.path(QStringLiteral("frame nine.png"));
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_VERIFY(QFileInfo::exists(path));
    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(64, 48));
    // The stand-in writes the frame's number into the top row's blue.
    QCOMPARE(qBlue(saved.pixel(5, 0)), 9);
    QCOMPARE(saved.pixel(5, 7) & 0xffffffu, 0x070500u);
    QTRY_VERIFY(window->note().contains(QStringLiteral("已保存")));
}

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
