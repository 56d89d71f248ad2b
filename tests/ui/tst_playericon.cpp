/*
 * Checks the window's 32 x 32 player icon box against the picture of the player's own icon. Each
 * test writes icon files, and for some rows a desktop icon theme, into the fixture's folder. The
 * player then reaches the window in one of three ways: from a saved setting read at startup, from
 * the choose button, or from a drop. tilingMismatch then compares the box with the picture. init
 * saves the process-wide QIcon theme search paths and theme name, and cleanup restores them before
 * dropping the fixture, so a theme set by one row does not reach the next.
 */
#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/settings.h"
#include "tests/ui/controls.h"
#include "tests/ui/iconfixture.h"
#include "tests/ui/windowfixture.h"
#include "ui/outsideprograms.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane;
namespace controls = morvane::test::controls;

namespace {

// Returns false if the file cannot be opened, if fewer bytes are written than given, or if owner
// execute permission cannot be added; the file is closed before its permissions change.
bool writeExecutable(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// A desktop icon theme in a folder of its own, with one 32 x 32 application icon.
bool writeIconTheme(const QString& folder, const QString& iconName, const QImage& image)
{
    // The theme folder is called "fixture" to match the name later given to QIcon::setThemeName;
    // the && chain stops at the first step that fails, and the index must be written with at least
    // one byte.
    const QString apps = folder + QStringLiteral("/fixture/32x32/apps");
    QFile index(folder + QStringLiteral("/fixture/index.theme"));
    return QDir().mkpath(apps) && index.open(QIODevice::WriteOnly) &&
           index.write("[Icon Theme]\nName=fixture\nDirectories=32x32/apps\n\n"
                       "[32x32/apps]\nSize=32\nType=Fixed\n") > 0 &&
           image.save(apps + QLatin1Char('/') + iconName + QStringLiteral(".png"));
}

} // namespace

class TestPlayerIcon : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pictureAtItsOwnSizeRepeated_data();
    void pictureAtItsOwnSizeRepeated();
    void newPlayersIconShownAtOnce_data();
    void newPlayersIconShownAtOnce();

private:
    QLabel* iconBox() { return f->find<QLabel>(controls::playerIcon); }
    // The path must be queued as the fixture's next answer before the click, because the button's
    // file request takes it from there.
    void choosePlayer(const QString& path)
    {
        f->answers << path;
        QTest::mouseClick(f->find<QPushButton>(controls::choosePlayer), Qt::LeftButton);
    }

    std::unique_ptr<WindowFixture> f;
    // Process-wide icon theme settings from before the test, restored in cleanup.
    QStringList m_themePaths;
    QString m_themeName;
};

void TestPlayerIcon::init()
{
    f = std::make_unique<WindowFixture>();
    m_themePaths = QIcon::themeSearchPaths();
    m_themeName = QIcon::themeName();
}

void TestPlayerIcon::cleanup()
{
    // Restored before the fixture goes, even when a row skipped or failed half-way.
    QIcon::setThemeSearchPaths(m_themePaths);
    QIcon::setThemeName(m_themeName);
    f.reset();
}

void TestPlayerIcon::pictureAtItsOwnSizeRepeated_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("atStartup");
    // Four sizes, each with two rows (chosen after start and saved for startup), gives eight rows;
    // 32 fills the box exactly.
    for (int size : {16, 24, 32, 48}) {
        QTest::addRow("%dx%d, chosen", size, size) << size << false;
        QTest::addRow("%dx%d, at startup", size, size) << size << true;
    }
}

// The player's icon keeps its own size in the 32 x 32 box: a 16 x 16 one shows 2 x 2 times, a
// 48 x 48 one only its top-left part.
void TestPlayerIcon::pictureAtItsOwnSizeRepeated()
{
    QFETCH(int, size);
    QFETCH(bool, atStartup);
    const QImage picture = patternImage(size, size);
    // An icon file chosen as the player gives its own icon.
    const QString player = f->folder() + QStringLiteral("/player.ico");
    QVERIFY(writeExecutable(player, icoFile(picture)));
    if (atStartup) {
        // For startup, the saved copy of the icon and the player setting must both exist before
        // f->window() is asked for.
        QVERIFY(writeExecutable(paths::playerIcon(f->folder()), icoFile(picture)));
        QVERIFY(writeSetting(paths::settings(f->folder()), playerSection, playerKey, player));
        f->window();
    } else {
        f->window();
        choosePlayer(player);
    }
    // The box keeps 32 x 32 whatever the picture's size; an empty mismatch string means every
    // pixel matched.
    QCOMPARE(iconBox()->size(), QSize(32, 32));
    const QString mismatch = tilingMismatch(iconBox(), picture);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestPlayerIcon::newPlayersIconShownAtOnce_data()
{
    QTest::addColumn<bool>("fromTheme");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("icon file, chosen") << false << false;
    QTest::newRow("icon file, dropped") << false << true;
    QTest::newRow("desktop theme's icon, chosen") << true << false;
    QTest::newRow("desktop theme's icon, dropped") << true << true;
}

// Another player takes the place of one whose icon is shown: its own icon shows at once.
void TestPlayerIcon::newPlayersIconShownAtOnce()
{
    QFETCH(bool, fromTheme);
    QFETCH(bool, dropped);
    // The earlier player and its icon, as the last run left them.
    const QImage earlierPicture = patternImage(32, 32).mirrored(true, true);
    const QString earlier = f->folder() + QStringLiteral("/earlier.ico");
    QVERIFY(writeExecutable(earlier, icoFile(earlierPicture)));
    QVERIFY(writeExecutable(paths::playerIcon(f->folder()), icoFile(earlierPicture)));
    QVERIFY(writeSetting(paths::settings(f->folder()), playerSection, playerKey, earlier));
    f->window();
    // Checks that the earlier icon shows first, so the later check proves a change.
    const QString before = tilingMismatch(iconBox(), earlierPicture);
    QVERIFY2(before.isEmpty(), qPrintable(before));

    const QImage picture = patternImage(32, 32);
    QString player;
    // Lives to the end of the function, past the checks, so the theme files stay while the icon is
    // read.
    QTemporaryDir themes;
    if (fromTheme) {
#ifdef Q_OS_WIN
        QSKIP("Windows programs carry their icons; there is no desktop icon theme");
#endif
        const QString name = QStringLiteral("morvane-fixture-player");
        QVERIFY(writeIconTheme(themes.path(), name, picture));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("fixture"));
        // The player file carries the theme icon's name, and its content is only a shell line, so
        // its icon can come only from the theme.
        player = f->folder() + QLatin1Char('/') + name;
        QVERIFY(writeExecutable(player, "#!/bin/sh\n"));
    } else {
        player = f->folder() + QStringLiteral("/player.ico");
        QVERIFY(writeExecutable(player, icoFile(picture)));
    }
    if (dropped) {
#ifdef Q_OS_WIN
        QSKIP("Windows takes only an exe dropped as the player");
#endif
        QVERIFY(dropFiles(f->find<QGroupBox>(controls::playerFrame), {player}));
    } else {
        choosePlayer(player);
    }
    // Confirms the new player was taken before its icon is checked.
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);
    const QString after = tilingMismatch(iconBox(), picture);
    QVERIFY2(after.isEmpty(), qPrintable(after));
}

QTEST_MAIN(TestPlayerIcon)
#include "tst_playericon.moc"
