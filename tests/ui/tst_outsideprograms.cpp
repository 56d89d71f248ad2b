/*
 * Checks how the main window starts MediaInfo and an outside player, and how it chooses, stores,
 * shows and refuses player programs. init creates the MediaInfo folder, fixes the path of an
 * arguments file and builds the fixture's window without showing it. Programs made by
 * writeFakeProgram are paired with that file, and argumentsWritten reads the arguments back from
 * it. Player choices come from queued dialog answers or from drops on the player frame, and
 * setting() reads the stored choice back from the settings file.
 */
#include "core/codepage.h"
#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/settings.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/outsideprograms.h"
#include "ui/widgets/droptarget.h"
#include "ui/widgets/textbox.h"

#include <QBuffer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace morvane;
namespace controls = morvane::test::controls;

namespace {

} // namespace

class TestOutsidePrograms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void mediaInfoGetsPathWithSpacesWhole();
    void mediaInfoEmptyPathDoesNothing();
    void mediaInfoMissingIsTold();
    void chosenPlayerPlaysPreviewScript();
    void chosenPlayerWithoutIconKeepsOlderIcon();
    void refusedDrops_data();
    void refusedDrops();
    void droppedProgramAccepted();
    void lineBreakInPathNotStored();
    void playerThatCannotStartIsTold();

private:
    // Reads the player key from the settings file on disk, so it shows what was stored rather than
    // what the window holds.
    QString setting() const
    {
        return readSetting(paths::settings(f->folder()), playerSection, playerKey);
    }
    void clickButton(const QString& name)
    {
        QTest::mouseClick(f->find<QPushButton>(name), Qt::LeftButton);
    }

    std::unique_ptr<WindowFixture> f;
    // Path of the file the fake programs write their arguments to; it does not exist until one of
    // them runs.
    QString m_args;
};

void TestOutsidePrograms::init()
{
    f = std::make_unique<WindowFixture>();
    QDir(f->folder()).mkdir(QStringLiteral("MediaInfo"));
    m_args = f->folder() + "/args.txt";
    // Only constructs the window, since these tests click buttons without needing it shown or
    // active.
    f->window();
}

void TestOutsidePrograms::cleanup()
{
    f.reset();
}

void TestOutsidePrograms::mediaInfoGetsPathWithSpacesWhole()
{
    QVERIFY(writeFakeProgram(paths::mediaInfo(f->folder()), m_args));
    const QString video = QStringLiteral("/videos/my clip \"one\".avi");
    f->answers << video;
    clickButton(controls::chooseVideo);
    clickButton(controls::videoInfo);
    // QTRY_COMPARE polls because the program runs on its own, and the path with spaces and quotes
    // must arrive as a single argument.
    QTRY_COMPARE(argumentsWritten(m_args), QStringList{video});
    QVERIFY(f->messages.isEmpty());
}

void TestOutsidePrograms::mediaInfoEmptyPathDoesNothing()
{
    QVERIFY(writeFakeProgram(paths::mediaInfo(f->folder()), m_args));
    f->answers << QStringLiteral("/v.avi");
    clickButton(controls::chooseVideo);
    // The path box is emptied after the choice has enabled the info button, so the click sees an
    // empty path.
    f->find<TextBox>(controls::videoPath)->writeText(QString());
    clickButton(controls::videoInfo);
    // Gives a started program time to write its file before checking that none ran.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(m_args));
    QVERIFY(f->messages.isEmpty());
}

void TestOutsidePrograms::mediaInfoMissingIsTold()
{
    f->answers << QStringLiteral("/v.avi");
    clickButton(controls::chooseVideo);
    // No fake program was written here, so starting MediaInfo fails and exactly one information
    // message follows.
    clickButton(controls::videoInfo);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(
        f->messages[0].text,
        QStringLiteral(
            "调用 MediaInfo 失败，请检查MediaInfo文件夹下MediaInfo.exe程序有无存在或是损坏。"));
    QCOMPARE(f->messages[0].icon, MessageIcon::Information);
}

void TestOutsidePrograms::chosenPlayerPlaysPreviewScript()
{
    const QString player = programFile(f->folder() + "/my player");
    QVERIFY(writeFakeProgram(player, m_args));
    f->answers << player;
    clickButton(controls::choosePlayer);
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);
    // The choice is written to the settings file at once.
    QCOMPARE(setting(), player);
#ifdef Q_OS_WIN
    QCOMPARE(f->requests.last().filter, QStringLiteral("播放器的exe程序|*.exe"));
#else
    QVERIFY(f->requests.last().executablesOnly);
#endif

    clickButton(controls::generate);
    clickButton(controls::playExternally);
    // The player receives the preview script's path with native separators.
    QTRY_COMPARE(argumentsWritten(m_args), QStringList{QDir::toNativeSeparators(f->previewPath())});
}

void TestOutsidePrograms::chosenPlayerWithoutIconKeepsOlderIcon()
{
    QFile icon(f->folder() + "/临时文件/播放器图标.ico");
    QVERIFY(icon.open(QIODevice::WriteOnly));
    // An older icon is already on disk before a player with no icon of its own is chosen, and it
    // stays shown.
    icon.write(redIcon());
    icon.close();
    const QString player = programFile(f->folder() + "/plain-player-without-icon");
    QVERIFY(writeFakeProgram(player, m_args));
    f->answers << player;
    clickButton(controls::choosePlayer);
    const QPixmap shown = f->find<QLabel>(controls::playerIcon)->pixmap();
    QCOMPARE(shown.size(), QSize(32, 32));
    QCOMPARE(shown.toImage().pixelColor(3, 3), QColor(Qt::red));
}

void TestOutsidePrograms::refusedDrops_data()
{
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<bool>("makeExecutable");
    // Each row is refused: a plain file, two programs at once, or a folder.
    QTest::newRow("not executable") << QStringList{"notes.txt"} << false;
    QTest::newRow("two programs") << QStringList{"a", "b"} << true;
    QTest::newRow("a folder") << QStringList{"临时文件"} << false;
}

void TestOutsidePrograms::refusedDrops()
{
    QFETCH(QStringList, dropped);
    QFETCH(bool, makeExecutable);
    QStringList paths;
    for (const QString& name : dropped) {
        const QString path =
            makeExecutable ? programFile(f->folder() + "/" + name) : f->folder() + "/" + name;
        if (makeExecutable)
            QVERIFY(writeFakeProgram(path, m_args));
        else if (!QFileInfo(path).isDir())
            QFile(path).open(QIODevice::WriteOnly);
        paths << path;
    }
    // A player chosen before, with its icon shown.
    const QString earlier = programFile(f->folder() + "/earlier");
    QVERIFY(writeFakeProgram(earlier, m_args));
    QFile icon(f->folder() + "/临时文件/播放器图标.ico");
    QVERIFY(icon.open(QIODevice::WriteOnly));
    icon.write(redIcon());
    icon.close();
    f->answers << earlier;
    // A player is chosen before the drop so that the test can see the refused drop clear it.
    clickButton(controls::choosePlayer);
    QVERIFY(!f->find<QLabel>(controls::playerIcon)->pixmap().isNull());

    // The result of dropFiles is not checked; only the message and the cleared state are.
    dropFiles(f->find<QGroupBox>(controls::playerFrame), paths);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("不能为快捷方式等非EXE文件"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
    // A refused drop clears the player path and the shown icon but leaves the icon file on disk,
    // and it stores an empty value, written as key= followed by CRLF in the code page.
    QCOMPARE(f->window().outsidePrograms().playerPath(), QString());
    QVERIFY(f->find<QLabel>(controls::playerIcon)->pixmap().isNull());
    QVERIFY(QFile::exists(icon.fileName()));
    QFile settings(paths::settings(f->folder()));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains(toCodePage(QStringLiteral("播放器地址=\r\n"))));
    QCOMPARE(setting(), QString());
}

void TestOutsidePrograms::droppedProgramAccepted()
{
    // As a file manager gives it: its own separators.
    const QString player = programFile(QDir::toNativeSeparators(f->folder() + "/dropped player"));
    QVERIFY(writeFakeProgram(player, m_args));
    dropFiles(f->find<QGroupBox>(controls::playerFrame), {player});
    QVERIFY(f->messages.isEmpty());
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);
    QCOMPARE(setting(), player);
}

void TestOutsidePrograms::lineBreakInPathNotStored()
{
#ifdef Q_OS_WIN
    // Skipped on Windows, where such a name cannot exist.
    QSKIP("Windows file names cannot hold a line break");
#endif
    const QString first = f->folder() + "/first";
    QVERIFY(writeFakeProgram(first, m_args));
    f->answers << first;
    clickButton(controls::choosePlayer);
    const QString odd = f->folder() + "/two\nlines";
    QVERIFY(writeFakeProgram(odd, m_args));
    f->answers << odd;
    clickButton(controls::choosePlayer);
    // The window takes the path with a line break, but the settings file keeps the previous
    // choice.
    QCOMPARE(f->window().outsidePrograms().playerPath(), odd);
    QCOMPARE(setting(), first); // the file still holds the last storable choice
}

void TestOutsidePrograms::playerThatCannotStartIsTold()
{
    f->answers << f->folder() + "/临时文件"; // a folder exists but cannot be started
    clickButton(controls::choosePlayer);
    clickButton(controls::generate);
    // Playing with a folder as the player fails and gives one message with no icon.
    clickButton(controls::playExternally);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("播放失败 播放器地址 和 预览用.avs 无误？……"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
}

QTEST_MAIN(TestOutsidePrograms)
#include "tst_outsideprograms.moc"
