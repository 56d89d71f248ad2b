/*
 * Tests writeTextFile and saveTextFile, which encode text for this system and make it a file's
 * whole content. It also tests readFileBytes, which gives raw bytes, and entryExists, which
 * accepts a path whose last component may be a wildcard pattern. Both writers share one signature
 * and run through the same cases from the writers table. A fixed tree is built once in
 * initTestCase and shared by the read and existence tests.
 */
#include "files/textfile.h"
#include "tests/support/filebytes.h"
#include "tests/support/scriptbytes.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace morvane;
using morvane::test::fileBytes;
using morvane::test::putFile;
using morvane::test::setMode;

namespace {

using Write = bool (*)(const QString&, const QString&);
// Each writer's name serves as its file name and in failure messages.
const QList<QPair<const char*, Write>> writers{{"writeTextFile", writeTextFile},
                                               {"saveTextFile", saveTextFile}};

// Longer than any expected output, so a tail left from the old content would show.
const QByteArray oldBytes("an older and longer content\r\n");

} // namespace

class TstTextFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bytes_data();
    void bytes();
    void failures_data();
    void failures();
    void unwritable_data();
    void unwritable();
    void readFileBytesFailures();
    void entryExists_data();
    void entryExists();

private:
    QTemporaryDir m_entries;
};

void TstTextFile::initTestCase()
{
    const QDir dir(m_entries.path());
    QVERIFY(putFile(dir.filePath(QStringLiteral("a.avs")), "a"));
    QVERIFY(putFile(dir.filePath(QStringLiteral("影片.avs")), "b"));
    // A name with brackets, for the row where brackets must not act as a character class.
    QVERIFY(putFile(dir.filePath(QStringLiteral("[x].txt")), "c"));
    QVERIFY(dir.mkpath(QStringLiteral("sub")));
    QVERIFY(putFile(dir.filePath(QStringLiteral("sub/x.txt")), "d"));
#ifdef Q_OS_UNIX
    // QFile::link takes the target first: dead points at nowhere, which never exists.
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("dead"))));
    QVERIFY(putFile(dir.filePath(QStringLiteral("player*")), "e"));
#endif
}

void TstTextFile::bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Empty text must still cut the old content down to nothing.
    QTest::newRow("empty text, zero bytes") << QString() << QByteArray("");
    QTest::newRow("line ends kept") << QStringLiteral("a\r\nb\nc") << QByteArray("a\r\nb\nc");
    QTest::newRow("Chinese") << QStringLiteral("中文")
                             << test::systemBytes("\xd6\xd0\xce\xc4", "\xe4\xb8\xad\xe6\x96\x87");
    // Code page 936's own byte, not GB18030's A2 E3.
    QTest::newRow("euro") << QStringLiteral("€") << test::systemBytes("\x80", "\xe2\x82\xac");
    // This character needs code page 54936 on Windows; bytes() skips the row there when that page
    // is missing.
    QTest::newRow("beyond GBK") << QStringLiteral("¥")
                                << test::systemBytes("\x81\x30\x84\x36", "\xc2\xa5");
}

// Over an older, longer file: what was there must go, and nothing may be added.
void TstTextFile::bytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
#ifdef Q_OS_WIN
    if (qstrcmp(QTest::currentDataTag(), "beyond GBK") == 0 && !IsValidCodePage(54936))
        QSKIP("no code page 54936 here (wine): GBK, the closest, cannot hold this character");
#endif

    QTemporaryDir dir;
    // Each writer gets its own file, filled with the old bytes first.
    for (const auto& [name, write] : writers) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QVERIFY(putFile(path, oldBytes));
        QVERIFY2(write(path, text), name);
        QCOMPARE(fileBytes(path), expected);
        // readFileBytes gives the stored bytes as they are, without decoding.
        QCOMPARE(readFileBytes(path), expected);
    }
}

void TstTextFile::failures_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("empty path") << QString();
    QTest::newRow("missing folder") << QStringLiteral("missing/预览用.AVS");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TstTextFile::failures()
{
    QFETCH(QString, name);

    QTemporaryDir dir;
    // The folder is made for every row, so the final listing also shows that no writer left a
    // temporary file or made the missing folder.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // An empty name becomes a null path instead of a path inside the directory.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    for (const auto& [function, write] : writers)
        QVERIFY2(!write(path, QStringLiteral("text")), function);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
}

void TstTextFile::unwritable_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<bool>("written");

    const QString write = QStringLiteral("writeTextFile");
    const QString save = QStringLiteral("saveTextFile");
    // Both writers refuse a read-only file even though the folder would let a new file replace it.
    QTest::newRow("write: read-only file") << write << 0777u << 0444u << false;
    // A folder that takes no new entries does not stop either writer, so the content goes into the
    // existing file.
    QTest::newRow("write: folder refuses new files") << write << 0555u << 0666u << true;
    QTest::newRow("save: read-only file") << save << 0777u << 0444u << false;
    QTest::newRow("save: folder refuses new files") << save << 0555u << 0666u << true;
    QTest::newRow("save: folder and file locked") << save << 0555u << 0444u << false;
}

void TstTextFile::unwritable()
{
#ifdef Q_OS_WIN
    QSKIP("file modes are a Unix matter: these cases make files unwritable through them");
#endif
    QFETCH(QString, function);
    QFETCH(uint, folderMode);
    QFETCH(uint, fileMode);
    QFETCH(bool, written);

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("临时文件"));
    const QString file = folder + u"/预览用.AVS";
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(putFile(file, oldBytes));
    // unlock gives back modes under which the file can be read and the tree removed; the scope
    // guard also runs it when a check returns early.
    const auto unlock = [&] { return setMode(folder, 0755) && setMode(file, 0644); };
    const auto unlockOnExit = qScopeGuard(unlock);
    QVERIFY(setMode(root.path(), 0755) && setMode(file, fileMode) && setMode(folder, folderMode));

    const QStringList operation{function, file, QStringLiteral("new")};
    MORVANE_COMPARE_UNPRIVILEGED(operation, written);

    QVERIFY(unlock());
    // Success leaves exactly the new bytes; failure leaves the old ones untouched.
    QCOMPARE(fileBytes(file), written ? QByteArray("new") : oldBytes);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("预览用.AVS")});
}

void TstTextFile::readFileBytesFailures()
{
    // Each failure gives empty bytes, the same as an empty file would.
    QVERIFY(readFileBytes(QString()).isEmpty());
    QVERIFY(readFileBytes(m_entries.filePath(QStringLiteral("missing"))).isEmpty());
    QVERIFY(readFileBytes(m_entries.filePath(QStringLiteral("sub"))).isEmpty());
}

void TstTextFile::entryExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    QTest::newRow("file") << QStringLiteral("a.avs") << true;
    QTest::newRow("Chinese name") << QStringLiteral("影片.avs") << true;
    QTest::newRow("folder") << QStringLiteral("sub") << true;
    QTest::newRow("folder with separator") << QStringLiteral("sub/") << true;
    QTest::newRow("file in a folder") << QStringLiteral("sub/x.txt") << true;
    QTest::newRow("missing") << QStringLiteral("b.avs") << false;
    QTest::newRow("empty text") << QString() << false;
    // Star and question mark act as wildcards, in the last component only, and may match folders
    // as well as files.
    QTest::newRow("star") << QStringLiteral("*.avs") << true;
    QTest::newRow("star in the middle") << QStringLiteral("a*s") << true;
    QTest::newRow("star matches a folder") << QStringLiteral("su*") << true;
    // A trailing star may match zero characters, so a.avs itself matches.
    QTest::newRow("trailing star matching nothing") << QStringLiteral("a.avs*") << true;
    QTest::newRow("trailing stars matching nothing") << QStringLiteral("sub**") << true;
    QTest::newRow("question mark") << QStringLiteral("?.avs") << true;
    QTest::newRow("question marks count characters") << QStringLiteral("???.avs") << false;
    QTest::newRow("wildcard, no match") << QStringLiteral("*.mkv") << false;
    // Brackets match literally, so [x]* finds [x].txt.
    QTest::newRow("brackets are plain characters") << QStringLiteral("[x]*") << true;
    QTest::newRow("wildcard in a file of a folder") << QStringLiteral("sub/?.txt") << true;
    QTest::newRow("wildcard in a missing folder") << QStringLiteral("none/*") << false;
    // Only the last component is expanded: s*b is looked up as a folder with that very name.
    QTest::newRow("wildcard only in the last component") << QStringLiteral("s*b/x.txt") << false;
#ifdef Q_OS_UNIX
    // Nothing could be started or read through it.
    QTest::newRow("broken link") << QStringLiteral("dead") << false;
    QTest::newRow("wildcard matching only a broken link") << QStringLiteral("de*") << false;
    // Windows allows no "*" in a name; here it is a plain character of a name too.
    QTest::newRow("name ending in a star, that very file") << QStringLiteral("player*") << true;
#endif
}

void TstTextFile::entryExists()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);

    // An empty name stays a null path instead of a path inside the tree.
    const QString path = name.isEmpty() ? QString() : m_entries.filePath(name);
    // Qualified, since inside this slot the bare name finds the member function entryExists, not
    // the free one.
    QCOMPARE(morvane::entryExists(path), expected);
}

MORVANE_TEST_MAIN(TstTextFile)
#include "tst_textfile.moc"
