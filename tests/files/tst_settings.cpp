#include "core/codepage.h"
#include "files/programfolder.h"
#include "files/settings.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane;
using morvane::test::setMode;

namespace {

QByteArray gb(const char* utf8)
{
    return toCodePage(QString::fromUtf8(utf8));
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

const QByteArray oneMegabyte(1 << 20, 'a');

} // namespace

class TstSettings : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void settingsFileSpelling_data();
    void settingsFileSpelling();
    void settingsFileIgnoresCase_data();
    void settingsFileIgnoresCase();
    void folderInsteadOfFile();
    void unwritable_data();
    void unwritable();

private:
    static void addRead(const char* name, const QByteArray& file, const char* expected,
                        const char* section = "s", const char* key = "k");
    static void addWrite(const char* name, const QByteArray& before, const QByteArray& after,
                         const char* value = "v", const char* section = "s", const char* key = "k");
};

// `file` null: there is no settings file.
void TstSettings::addRead(const char* name, const QByteArray& file, const char* expected,
                          const char* section, const char* key)
{
    QTest::newRow(name) << file << QString::fromUtf8(section) << QString::fromUtf8(key)
                        << QString::fromUtf8(expected);
}

void TstSettings::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const char* player = "播放器设置";
    const char* address = "播放器地址";
    addRead("no file", QByteArray(), "", player, address);
    addRead("empty file", "", "", player, address);
    addRead("no such section", gb("[其他]\r\n播放器地址=C:\\a.exe\r\n"), "", player, address);
    addRead("no such key", gb("[播放器设置]\r\n别的=1\r\n"), "", player, address);
    addRead("empty value", gb("[播放器设置]\r\n播放器地址=\r\n"), "", player, address);
    addRead("value", gb("[播放器设置]\r\n播放器地址=D:\\播放器\\mpc.exe\r\n"),
            "D:\\播放器\\mpc.exe", player, address);
    addRead("names ignore ASCII case and outer spaces", "\t[ Player Set ] \nPlayer Path = x\n", "x",
            "player set", "PLAYER PATH");
    addRead("given names are trimmed", "[s]\nk=x\n", "x", " s\t", "k ");
    addRead("spaces around the value", "[s]\r\nk= \t C:\\a b.exe \t\r\n", "C:\\a b.exe");
    addRead("double quotes removed", "[s]\r\nk=\"C:\\a b.exe\"\r\n", "C:\\a b.exe");
    addRead("unmatched quote kept", "[s]\r\nk=\"C:\\a.exe\r\n", "\"C:\\a.exe");
    addRead("duplicate keys: the first", "[s]\r\nk=1\r\nk=2\r\n", "1");
    addRead("duplicate sections: the first", "[s]\r\nk=1\r\n[s]\r\nk=2\r\n", "1");
    addRead("the next section ends the section", "[s]\r\n[t]\r\nk=x\r\n", "");
    addRead("a key before any section", "k=x\r\n[s]\r\n", "");
    addRead("bare \\n, no final line end", "[s]\nk=x", "x");
    addRead("garbage bytes", QByteArrayLiteral("\xff\x00\x81\n[\x81]=\r\n\x00=\r\n[s]\r\nk=x\r\n"),
            "x");
    addRead("no line end at all", QByteArray(1 << 20, '\x81'), "");
    addRead("1 MB line", "[s]\r\n" + oneMegabyte + "\r\nk=x\r\n", "x");
    addRead("1 MB of [ without ]", QByteArray(1 << 20, '[') + "\n[s]\nk=x", "x");
    // The second byte of 慮 is "]", those of 丄 and 乤 differ only as "A" and "a" do.
    addRead("a ] byte inside a section name", gb("[慮]\r\nk=x\r\n"), "x", "慮");
    addRead("letter bytes inside characters keep their case", gb("[s]\r\n丄=x\r\n"), "", "s", "乤");

    const QByteArray cut(10239, 'a');
    QTest::newRow("huge value cut to 10239 bytes")
        << "[s]\r\nk=" + cut + QByteArray(2 << 20, 'b') + "\r\n"
        << "s"
        << "k" << QString::fromLatin1(cut);
    QTest::newRow("exactly 10239 bytes") << "[s]\r\nk=" + cut.left(10237) + gb("中") << "s"
                                         << "k" << QString::fromLatin1(cut.left(10237)) + u"中";
    QTest::newRow("the cut never splits a character")
        << "[s]\r\nk=" + cut.left(10238) + gb("中") << "s"
        << "k" << QString::fromLatin1(cut.left(10238));
    QTest::newRow("quotes go before the cut") << "[s]\r\nk=\"" + cut + "\""
                                              << "s"
                                              << "k" << QString::fromLatin1(cut);
}

void TstSettings::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配置.ini"));
    if (!file.isNull())
        QVERIFY(put(path, file));
    QCOMPARE(readSetting(path, section, key), expected);
}

// `before` null: there is no settings file yet.
void TstSettings::addWrite(const char* name, const QByteArray& before, const QByteArray& after,
                           const char* value, const char* section, const char* key)
{
    QTest::newRow(name) << before << QString::fromUtf8(section) << QString::fromUtf8(key)
                        << QString::fromUtf8(value) << after;
}

void TstSettings::write_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    addWrite("creates the file", QByteArray(),
             gb("[播放器设置]\r\n播放器地址=C:\\播放器\\p.exe\r\n"), "C:\\播放器\\p.exe",
             "播放器设置", "播放器地址");
    addWrite("empty value", QByteArray(), gb("[播放器设置]\r\n播放器地址=\r\n"), "", "播放器设置",
             "播放器地址");
    addWrite("replaces a Chinese key's value", gb("[播放器设置]\r\n播放器地址=旧\r\n"),
             gb("[播放器设置]\r\n播放器地址=C:\\新.exe\r\n"), "C:\\新.exe", "播放器设置",
             "播放器地址");
    addWrite("empty file", "", "[s]\r\nk=v\r\n");
    addWrite("new section at the end", "[t]\r\na=1\r\n", "[t]\r\na=1\r\n[s]\r\nk=v\r\n");
    addWrite("line end added before a new section", "[t]\na=1", "[t]\na=1\r\n[s]\r\nk=v\r\n");
    const QByteArray others =
        QByteArrayLiteral("; note\n[t]\r\nk=1\n[s]\r\n  K = old \r\nafter=2\n\xff\xfe\x00junk\r\n");
    QByteArray othersAfter = others;
    othersAfter.replace("  K = old ", "k=new");
    addWrite("only the key's line changes", others, othersAfter, "new");
    addWrite("a bare \\n line end kept", "[s]\nk=old\n[t]\n", "[s]\nk=new\n[t]\n", "new");
    addWrite("last line without line end", "[s]\r\nk=old", "[s]\r\nk=new", "new");
    addWrite("new key after the section's last key", "[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nc=3\r\n",
             "[s]\r\na=1\r\nb=2\r\nk=v\r\n\r\n[t]\r\nc=3\r\n");
    addWrite("new key right after a bare header", "[s]\n\n[t]\n", "[s]\nk=v\r\n\n[t]\n");
    addWrite("new key after a line without line end", "[s]\r\na=1", "[s]\r\na=1\r\nk=v\r\n");
    addWrite("duplicate keys: the first written", "[s]\r\nk=1\r\nk=2\r\n", "[s]\r\nk=v\r\nk=2\r\n");
    addWrite("duplicate sections: the first gets the key", "[s]\r\na=1\r\n[s]\r\nk=2\r\n",
             "[s]\r\na=1\r\nk=v\r\n[s]\r\nk=2\r\n");
    addWrite("a line without = is that key", "[s]\r\nk\r\n", "[s]\r\nk=v\r\n");
    addWrite("garbage without line end kept", QByteArrayLiteral("\x00\xff\x81"),
             QByteArrayLiteral("\x00\xff\x81\r\n[s]\r\nk=v\r\n"));
    addWrite("1 MB line kept", "[t]\r\n" + oneMegabyte,
             "[t]\r\n" + oneMegabyte + "\r\n[s]\r\nk=v\r\n");
}

void TstSettings::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配置.ini"));
    if (!before.isNull())
        QVERIFY(put(path, before));
    QVERIFY(writeSetting(path, section, key, value));
    QCOMPARE(contents(path), after);
    QCOMPARE(readSetting(path, section, key), value);
}

void TstSettings::settingsFileSpelling_data()
{
    QTest::addColumn<QStringList>("onDisk");
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QStringList() << QStringLiteral("配置.ini");
    QTest::newRow("only another case")
        << QStringList{QStringLiteral("配置.INI")} << QStringLiteral("配置.INI");
    QTest::newRow("the exact spelling first")
        << QStringList{QStringLiteral("配置.INI"), QStringLiteral("配置.ini"),
                       QStringLiteral("配置.Ini")}
        << QStringLiteral("配置.ini");
    QTest::newRow("else the lowest")
        << QStringList{QStringLiteral("配置.iNI"), QStringLiteral("配置.Ini")}
        << QStringLiteral("配置.Ini");
    QTest::newRow("other names ignored")
        << QStringList{QStringLiteral("配置.ini.bak"), QStringLiteral("旧配置.INI"),
                       QStringLiteral("配置.txt")}
        << QStringLiteral("配置.ini");
}

// Every spelling holds its own name as the player; read and write must both reach the chosen one.
void TstSettings::settingsFileSpelling()
{
#ifdef Q_OS_WIN
    QSKIP("file names ignore letter case here: there is only one spelling");
#endif
    QFETCH(QStringList, onDisk);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const auto fileBytes = [](const QString& name) {
        return toCodePage(u"[播放器设置]\r\n播放器地址=" + name + u"\r\n");
    };
    for (const QString& name : onDisk)
        QVERIFY(put(dir.filePath(name), fileBytes(name)));

    const QString file = paths::settings(dir.path());
    QCOMPARE(file, dir.path() + u'/' + expected);
    QCOMPARE(readSetting(file, playerSection, playerKey),
             onDisk.contains(expected) ? expected : QString());
    QVERIFY(writeSetting(paths::settings(dir.path()), playerSection, playerKey,
                         QStringLiteral("written")));
    QCOMPARE(readSetting(dir.filePath(expected), playerSection, playerKey), u"written");
    for (const QString& name : onDisk) {
        if (name != expected)
            QCOMPARE(contents(dir.filePath(name)), fileBytes(name));
    }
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
    QVERIFY(
        put(dir.filePath(onDisk), toCodePage(u"[播放器设置]\r\n播放器地址=" + onDisk + u"\r\n")));

    const QString file = paths::settings(dir.path());
    QCOMPARE(file, dir.path() + u'\\' + u"配置.ini");
    QCOMPARE(readSetting(file, playerSection, playerKey), onDisk);
    QVERIFY(writeSetting(file, playerSection, playerKey, QStringLiteral("written")));
    QCOMPARE(readSetting(dir.filePath(onDisk), playerSection, playerKey), u"written");
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TstSettings::folderInsteadOfFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("配置.ini"));
    QVERIFY(QDir().mkdir(path));
    QCOMPARE(readSetting(path, playerSection, playerKey), QString());
    QVERIFY(!writeSetting(path, playerSection, playerKey, QStringLiteral("x")));
    QVERIFY(QFileInfo(path).isDir());
}

void TstSettings::unwritable_data()
{
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<bool>("written");

    QTest::newRow("read-only file") << 0777u << 0444u << false;
    QTest::newRow("unreadable file") << 0777u << 0222u << false;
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
    const QByteArray old = gb("[播放器设置]\r\n播放器地址=旧\r\n[其他]\r\na=1\r\n");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(put(file, old));
    const auto unlock = [&] { return setMode(folder, 0755) && setMode(file, 0644); };
    const auto unlockOnExit = qScopeGuard(unlock);
    QVERIFY(setMode(root.path(), 0755) && setMode(file, fileMode) && setMode(folder, folderMode));

    const QStringList operation{QStringLiteral("writeSetting"), file, playerSection, playerKey,
                                QStringLiteral("新")};
    MORVANE_COMPARE_UNPRIVILEGED(operation, written);

    QVERIFY(unlock());
    QByteArray expected = old;
    if (written)
        expected.replace(gb("播放器地址=旧"), gb("播放器地址=新"));
    QCOMPARE(contents(file), expected);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("配置.ini")});
}

MORVANE_TEST_MAIN(TstSettings)
#include "tst_settings.moc"
