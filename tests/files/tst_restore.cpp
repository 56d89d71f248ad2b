/*
 * Builds a program folder in a temporary directory for each data row, with a player file, an
 * optional icon and a 配置.ini naming the player, then calls restoreAtStartup on it. The result must
 * hold the MediaInfo path beneath the folder and the stored player text only when that text still
 * names something on disk. It holds the icon's bytes only when the player comes back and the icon
 * is a readable file. The settings file must keep its bytes throughout, and a second test repeats
 * this for a file written in GB18030.
 */
#include "core/codepage.h"
#include "files/restore.h"
#include "tests/support/filebytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane;
using morvane::test::fileBytesOrEmpty;
using morvane::test::putFile;

namespace {

// Ten bytes holding zeros: the explicit length stops QByteArray from ending the data at the first
// zero byte.
const QByteArray iconBytes("\x00\x00\x01\x00\x01\x00icon", 10);

} // namespace

class TstRestore : public QObject
{
    Q_OBJECT

private slots:
    void restore_data();
    void restore();
    void playerFromEarlierVersionsFile();
};

void TstRestore::restore_data()
{
    QTest::addColumn<QString>("stored"); // "file", "file*", "star file", "folder", "gone",
                                         // "nothing": what the setting names
    QTest::addColumn<QString>("icon");   // "file", "none", "folder": what the icon path is
    QTest::addColumn<bool>("restored");

    QTest::newRow("player file, icon") << "file"
                                       << "file" << true;
    QTest::newRow("player file, no icon") << "file"
                                          << "none" << true;
    QTest::newRow("player file, icon unreadable") << "file"
                                                  << "folder" << true;
    QTest::newRow("player folder") << "folder"
                                   << "file" << true;
    // No entry is named with the star appended, yet the player must still come back, with the star
    // left in its text.
    QTest::newRow("player name with a trailing star") << "file*"
                                                      << "file" << true;
#ifdef Q_OS_UNIX
    // Here the stored path names a real file whose own name ends in a star.
    QTest::newRow("player named with a trailing star") << "star file"
                                                       << "file" << true;
#endif
    // A well-formed path that names nothing on disk gives no player, and so no icon either.
    QTest::newRow("player gone") << "gone"
                                 << "file" << false;
    QTest::newRow("no player stored") << "nothing"
                                      << "file" << false;
}

void TstRestore::restore()
{
    QFETCH(QString, stored);
    QFETCH(QString, icon);
    QFETCH(bool, restored);

    QTemporaryDir program;
    const QDir dir(program.path());
    // The icon lives under 临时文件, and the player lives in a folder whose name holds a space.
    QVERIFY(dir.mkpath(QStringLiteral("临时文件")));
    QVERIFY(dir.mkpath(QStringLiteral("播放 器")));
    const QString playerFile =
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("播放 器/播放.exe")));
    QVERIFY(putFile(playerFile, "MZ"));
#ifdef Q_OS_UNIX
    // Only here can a name hold "*".
    QVERIFY(putFile(dir.filePath(QStringLiteral("播放 器/player*")), "#!"));
#endif
    const QString iconPath = dir.filePath(QStringLiteral("临时文件/播放器图标.ico"));
    // For "none" nothing is made at that path; for "folder" a directory stands there, so the icon
    // cannot be read while the player still comes back.
    if (icon == u"file")
        QVERIFY(putFile(iconPath, iconBytes));
    else if (icon == u"folder")
        QVERIFY(dir.mkpath(iconPath));

    QString player;
    if (stored == u"file")
        player = playerFile;
    else if (stored == u"file*")
        player = playerFile + u'*';
    else if (stored == u"star file")
        player = QDir::toNativeSeparators(dir.filePath(QStringLiteral("播放 器/player*")));
    else if (stored == u"folder")
        player = QDir::toNativeSeparators(dir.filePath(QStringLiteral("播放 器")));
    else if (stored == u"gone")
        player = QDir::toNativeSeparators(dir.filePath(QStringLiteral("旧播放器.exe")));
    const QString settingsFile = dir.filePath(QStringLiteral("配置.ini"));
    // Another section comes first and lines end in CRLF, encoded with toCodePage, so the reader
    // has to look past [其他] to reach 播放器设置.
    const QByteArray settings =
        toCodePage(u"[其他]\r\na=1\r\n[播放器设置]\r\n播放器地址=" + player + u"\r\n");
    QVERIFY(putFile(settingsFile, settings));

    const QString folder = QDir::toNativeSeparators(program.path());
    const StartupRestore result = restoreAtStartup(folder);

#ifdef Q_OS_WIN
    // The MediaInfo path is built from the folder text with this system's separator, and it is
    // given whatever the settings hold.
    QCOMPARE(result.mediaInfoPath, folder + u"\\MediaInfo\\MediaInfo.exe");
#else
    QCOMPARE(result.mediaInfoPath, folder + u"/MediaInfo/MediaInfo");
#endif
    // The stored text comes back exactly as written, native separators and any trailing star
    // included.
    QCOMPARE(result.playerPath, restored ? player : QString());
    QCOMPARE(result.playerIcon, restored && icon == u"file" ? iconBytes : QByteArray());
    QCOMPARE(fileBytesOrEmpty(settingsFile), settings);
}

// An earlier version wrote the settings file in GB18030 on every system: where files are UTF-8 now,
// the Chinese path it holds must still come back.
void TstRestore::playerFromEarlierVersionsFile()
{
    QTemporaryDir program;
    const QDir dir(program.path());
    QVERIFY(dir.mkpath(QStringLiteral("播放 器")));
    const QString player =
        QDir::toNativeSeparators(dir.filePath(QStringLiteral("播放 器/播放.exe")));
    QVERIFY(putFile(player, "MZ"));
    const QByteArray settings = toGb18030(u"[播放器设置]\r\n播放器地址=" + player + u"\r\n");
    QVERIFY(putFile(dir.filePath(QStringLiteral("配置.ini")), settings));

    const StartupRestore result = restoreAtStartup(QDir::toNativeSeparators(program.path()));
    QCOMPARE(result.playerPath, player);
    // Reading the old encoding does not rewrite the file in the current one.
    QCOMPARE(fileBytesOrEmpty(dir.filePath(QStringLiteral("配置.ini"))), settings);
}

QTEST_GUILESS_MAIN(TstRestore)
#include "tst_restore.moc"
