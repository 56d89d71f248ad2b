/*
 * Tests readSetting and writeSetting on a settings file of sections and keys, and paths::settings,
 * which picks the file's spelling in a program folder. Each test builds its files in a fresh
 * temporary directory, reads and writes, then compares raw bytes and the folder listing. Any
 * change outside the one value, or any extra file left beside it, fails. Spelling is tested by
 * letter case on Unix and by case-blind names on Windows; failures come from a folder at the path
 * and from Unix file modes.
 */
#include "core/codepage.h"
#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/settings.h"
#include "tests/support/filebytes.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane;
using morvane::test::fileBytes;
using morvane::test::putFile;
using morvane::test::setMode;

namespace {

// As the settings file holds it on this system: UTF-8 as given; on Windows code page 936, which
// for the texts given here has GB18030's bytes.
QByteArray encoded(const char* utf8)
{
#if defined(Q_OS_WIN)
    return toGb18030(QString::fromUtf8(utf8));
#else
    return QByteArray(utf8);
#endif
}

} // namespace

class TstSettings : public QObject
{
    Q_OBJECT

private slots:
    void onDisk_data();
    void onDisk();
    void settingsFileSpelling_data();
    void settingsFileSpelling();
    void settingsFileIgnoresCase_data();
    void settingsFileIgnoresCase();
    void folderInsteadOfFile();
    void unwritable_data();
    void unwritable();
};

void TstSettings::onDisk_data()
{
    QTest::addColumn<QByteArray>("before"); // null: there is no settings file
    QTest::addColumn<QString>("read");
    QTest::addColumn<QByteArray>("after");

    // Without a file the read gives a null string, and the write creates a file holding just the
    // section and key, with CRLF line ends.
    QTest::newRow("no file") << QByteArray() << QString() << QByteArray("[s]\r\nk=v\r\n");
    // The comment, the LF line ends and the later section survive byte for byte; only the value
    // after k= changes.
    QTest::newRow("other lines kept")
        << QByteArray("; c\n[s]\r\nk=old\r\n[t]\n") << QStringLiteral("old")
        << QByteArray("; c\n[s]\r\nk=v\r\n[t]\n");
}

// The file's own bytes are what is read and what the write starts from, and the new bytes replace
// them with nothing left beside the file.
void TstSettings::onDisk()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, read);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配置.ini"));
    if (!before.isNull())
        QVERIFY(putFile(path, before));
    QCOMPARE(readSetting(path, QStringLiteral("s"), QStringLiteral("k")), read);
    QVERIFY(writeSetting(path, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v")));
    QCOMPARE(fileBytes(path), after);
    QCOMPARE(readSetting(path, QStringLiteral("s"), QStringLiteral("k")), u"v");
    // Listing hidden entries too catches any temporary or backup file the write leaves behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("配置.ini")});
}

void TstSettings::settingsFileSpelling_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("expected");

    // With no file on disk, the upper-case spelling is the one to create.
    QTest::newRow("none: the writer's spelling") << QStringList() << QStringLiteral("配置.INI");
    QTest::newRow("only the reader's spelling")
        << QStringList{QStringLiteral("配置.ini")} << QStringLiteral("配置.ini");
    QTest::newRow("only another case")
        << QStringList{QStringLiteral("配置.INI")} << QStringLiteral("配置.INI");
    QTest::newRow("only a mixed case")
        << QStringList{QStringLiteral("配置.Ini")} << QStringLiteral("配置.Ini");
    // The exact lower-case spelling wins even though 配置.INI sorts before it.
    QTest::newRow("the exact spelling first")
        << QStringList{QStringLiteral("配置.INI"), QStringLiteral("配置.ini"),
                       QStringLiteral("配置.Ini")}
        << QStringLiteral("配置.ini");
    // Without the exact spelling, the lowest by character code wins: after the shared 配置. prefix,
    // 'I' (0x49) comes before 'i' (0x69), so 配置.Ini beats 配置.iNI.
    QTest::newRow("else the lowest")
        << QStringList{QStringLiteral("配置.iNI"), QStringLiteral("配置.Ini")}
        << QStringLiteral("配置.Ini");
    // Names that only contain or extend the settings name, or have another ending, do not count,
    // so this row falls back to the upper-case spelling.
    QTest::newRow("other names ignored")
        << QStringList{QStringLiteral("配置.ini.bak"), QStringLiteral("旧配置.INI"),
                       QStringLiteral("配置.txt")}
        << QStringLiteral("配置.INI");
}

// Every spelling holds its own name as the player; read and write must both reach the chosen one,
// and the write adds no file beside it unless there was none.
void TstSettings::settingsFileSpelling()
{
#ifdef Q_OS_WIN
    QSKIP("file names ignore letter case here: there is only one spelling");
#endif
    QFETCH(QStringList, onDisk);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const auto selfNaming = [](const QString& name) {
        return toCodePage(u"[播放器设置]\r\n播放器地址=" + name + u"\r\n");
    };
    for (const QString& name : onDisk)
        QVERIFY(putFile(dir.filePath(name), selfNaming(name)));

    const QString file = paths::settings(dir.path());
    QCOMPARE(file, dir.path() + u'/' + expected);
    // When the chosen spelling is not on disk yet, the read finds nothing and gives an empty
    // string.
    QCOMPARE(readSetting(file, playerSection, playerKey),
             onDisk.contains(expected) ? expected : QString());
    QVERIFY(writeSetting(paths::settings(dir.path()), playerSection, playerKey,
                         QStringLiteral("written")));
    QCOMPARE(readSetting(dir.filePath(expected), playerSection, playerKey), u"written");
    // Every other spelling keeps its own bytes.
    for (const QString& name : onDisk) {
        if (name != expected)
            QCOMPARE(fileBytes(dir.filePath(name)), selfNaming(name));
    }
    // The only entry the write may add is the chosen spelling, and only when it was missing; both
    // lists are sorted so the row's order does not matter.
    QStringList expectedEntries = onDisk;
    if (!expectedEntries.contains(expected))
        expectedEntries.append(expected);
    QStringList entries =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    expectedEntries.sort();
    entries.sort();
    QCOMPARE(entries, expectedEntries);
}

void TstSettings::settingsFileIgnoresCase_data()
{
    QTest::addColumn<QString>("onDisk");
    QTest::newRow("exact") << QStringLiteral("配置.ini");
    QTest::newRow("upper case") << QStringLiteral("配置.INI");
    QTest::newRow("mixed case") << QStringLiteral("配置.iNi");
}

// Windows: the one spelling on disk, whatever its letter case, is the file read and written.
void TstSettings::settingsFileIgnoresCase()
{
#ifndef Q_OS_WIN
    QSKIP("only Windows ignores letter case in file names; settingsFileSpelling has the rule here");
#endif
    QFETCH(QString, onDisk);

    QTemporaryDir dir;
    QVERIFY(putFile(dir.filePath(onDisk),
                    toCodePage(u"[播放器设置]\r\n播放器地址=" + onDisk + u"\r\n")));

    const QString file = paths::settings(dir.path());
    // Whatever spelling is on disk, the path given is the lower-case one joined with a backslash,
    // and the file system resolves it to that file.
    QCOMPARE(file, dir.path() + u'\\' + u"配置.ini");
    QCOMPARE(readSetting(file, playerSection, playerKey), onDisk);
    QVERIFY(writeSetting(file, playerSection, playerKey, QStringLiteral("written")));
    QCOMPARE(readSetting(dir.filePath(onDisk), playerSection, playerKey), u"written");
    // The write reaches the existing file instead of creating a second spelling.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TstSettings::folderInsteadOfFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配置.ini"));
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(readSetting(path, playerSection, playerKey), QString());
    // The write fails, and the directory is left in place rather than replaced by a file.
    QVERIFY(!writeSetting(path, playerSection, playerKey, QStringLiteral("x")));
    QVERIFY(QFileInfo(path).isDir());
}

void TstSettings::unwritable_data()
{
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<bool>("written");

    // Folder writable, file read-only: the write must still fail and must not replace the file
    // through the folder.
    QTest::newRow("read-only file") << 0777u << 0444u << false;
    QTest::newRow("unreadable file") << 0777u << 0222u << false;
    // The folder takes no new entries but the file can be written, so the value has to be written
    // into the file itself.
    QTest::newRow("folder refuses new files, file writable") << 0555u << 0666u << true;
    QTest::newRow("folder and file locked") << 0555u << 0444u << false;
}

// An unreadable file must not be written either: that would throw away its other settings.
void TstSettings::unwritable()
{
#ifdef Q_OS_WIN
    QSKIP("file modes are a Unix matter: these cases make files unwritable through them");
#endif
    QFETCH(uint, folderMode);
    QFETCH(uint, fileMode);
    QFETCH(bool, written);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("program"));
    const QString file = folder + u"/配置.ini";
    // The section after the player's must come through any write unchanged.
    const QByteArray old = encoded("[播放器设置]\r\n播放器地址=旧\r\n[其他]\r\na=1\r\n");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(putFile(file, old));
    // unlock gives back modes that let the file be read and the temporary tree be removed; the
    // scope guard runs it too when a failed check returns early.
    const auto unlock = [&] { return setMode(folder, 0755) && setMode(file, 0644); };
    const auto unlockOnExit = qScopeGuard(unlock);
    QVERIFY(setMode(root.path(), 0755) && setMode(file, fileMode) && setMode(folder, folderMode));

    // The call is given as a list, function name first, for MORVANE_COMPARE_UNPRIVILEGED to check
    // against written.
    const QStringList operation{QStringLiteral("writeSetting"), file, playerSection, playerKey,
                                QStringLiteral("新")};
    MORVANE_COMPARE_UNPRIVILEGED(operation, written);

    // Modes are restored first so the file can be read back even in the write-only row.
    QVERIFY(unlock());
    QByteArray expected = old;
    if (written)
        expected.replace(encoded("播放器地址=旧"), encoded("播放器地址=新"));
    QCOMPARE(fileBytes(file), expected);
    // No temporary or second file may be left in the folder, even when the write failed.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("配置.ini")});
}

MORVANE_TEST_MAIN(TstSettings)
#include "tst_settings.moc"
