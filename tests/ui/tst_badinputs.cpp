// The program on inputs it was never meant to get: odd and overlong paths, a program folder it
// cannot write, broken settings files, huge scripts, many files at once, hostile player files, a
// full disk. Whatever happens, it must not crash, must say so where it shows messages at all, and
// must not lose what was already saved. docs/reliability.md lists these cases with their outcome.
#include "core/codepage.h"
#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/settings.h"
#include "tests/support/diskfull.h"
#include "tests/support/filebytes.h"
#include "tests/support/nobody.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/optiongroups.h"
#include "ui/outsideprograms.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/textbox.h"

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace morvane;
namespace controls = morvane::test::controls;
using morvane::test::DiskFullAfter;
using morvane::test::fileBytes;
using morvane::test::putFile;
using morvane::test::setMode;

namespace {

const QString previewFailure =
    QStringLiteral("生产AVS成功，但写出失败，检查 临时文件 这个文件夹是否存在，并可写入数据");
const QString playFailure = QStringLiteral("播放失败 播放器地址 和 预览用.avs 无误？……");

// --- Cases run as the user nobody ---------------------------------------------------------------
//
// Root ignores file permissions, so a case about a folder or file the program may not write runs
// as nobody: the test program starts itself again through setpriv with the case's name and
// folder, and the child prints what the window did (its messages and chosen player) for the
// parent to check, one "kind<TAB>text" line each.

constexpr char childFlag[] = "--bad-input-as-nobody";

QString messageLine(const RecordedMessage& m)
{
    return QStringLiteral("message\t%1\t%2").arg(int(m.icon)).arg(m.text);
}

void clickIn(WindowFixture& f, const QString& name)
{
    QTest::mouseClick(f.find<QPushButton>(name), Qt::LeftButton);
}

// The program folder is read-only to nobody and holds an earlier preview script.
void readOnlyTempChild(WindowFixture& f)
{
    f.answers << f.services.programFolder + QStringLiteral("/saved.AVS");
    clickIn(f, controls::generate);
    auto* pane = f.find<ScriptPane>(controls::scriptPane);
    pane->setFocus();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "#");
    clickIn(f, controls::saveAs);
}

// The settings file is read-only to nobody; another player is chosen.
void readOnlySettingsChild(WindowFixture& f, const QString& newPlayer)
{
    std::printf("restored\t%s\n", qUtf8Printable(f.window().outsidePrograms().playerPath()));
    f.answers << newPlayer;
    clickIn(f, controls::choosePlayer);
    std::printf("player\t%s\n", qUtf8Printable(f.window().outsidePrograms().playerPath()));
}

int runChild(const QString& scenario, const QString& folder, const QString& extra)
{
    WindowFixture f;
    f.services.programFolder = folder;
    f.window().show();
    if (scenario == u"temp")
        readOnlyTempChild(f);
    else if (scenario == u"settings")
        readOnlySettingsChild(f, extra);
    else
        return 2;
    for (const RecordedMessage& m : std::as_const(f.messages))
        std::printf("%s\n", qUtf8Printable(messageLine(m)));
    return 0;
}

struct ChildRun
{
    bool skipped = false;
    QString why;
    QStringList lines;
};

ChildRun runAsNobody(const QString& scenario, const QString& folder, const QString& extra = {})
{
    QStringList command{QCoreApplication::applicationFilePath()};
#ifdef Q_OS_UNIX
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            return {true, QStringLiteral("root without setpriv: permissions would not count"), {}};
        command = {setpriv, QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), morvane::test::programNobodyCanRun()};
    }
#endif
    QProcess child;
    child.start(command.takeFirst(),
                command + QStringList{QString::fromLatin1(childFlag), scenario, folder, extra});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return {false,
                QStringLiteral("the child failed (exit %1): %2")
                    .arg(child.exitCode())
                    .arg(QString::fromLocal8Bit(child.readAllStandardError())),
                {}};
    QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    lines.removeAll(QString());
    return {false, {}, lines};
}

// Whether the files' code page holds what GBK does not. Windows has GB18030 as code page 54936;
// wine lacks it and falls back to GBK.
bool codePageBeyondGbk()
{
#ifdef Q_OS_WIN
    return IsValidCodePage(54936);
#else
    return true;
#endif
}
constexpr char noCodePageBeyondGbk[] =
    "no code page 54936 here (wine): GBK, the closest, cannot hold these characters";

// A seed of the icon reader's fuzz target, without the byte that picks its name.
QByteArray seedFile(const char* name)
{
    QByteArray bytes = fileBytes(QStringLiteral(MORVANE_FUZZ_CORPUS "/fuzz_iconextract/") +
                                 QLatin1StringView(name));
    return bytes.isEmpty() ? bytes : bytes.sliced(1);
}

} // namespace

class TestBadInputs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oddPathsReachScriptVerbatim_data();
    void oddPathsReachScriptVerbatim();
    void oddFolderAndPlayer_data();
    void oddFolderAndPlayer();
    void overlongPlayerPath();
    void previewWriteRefused_data();
    void previewWriteRefused();
    void readOnlyTempFolder();
    void readOnlySettingsFile();
    void garbageSettingsFile();
    void fullDiskKeepsSettings();
    void fullDiskKeepsSavedScript();
    void tenMegabyteScript();
    void hundredFilesDropped();
    void hostilePlayerFile_data();
    void hostilePlayerFile();
    void storedPlayerIsFolder();

private:
    template <class T> T* find(const QString& name) { return f->find<T>(name); }
    void click(const QString& name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    void tick(const QString& name)
    {
        auto* box = find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(box->isChecked());
    }
    ScriptPane* pane() { return find<ScriptPane>(controls::scriptPane); }
    QString settingsFile() const { return paths::settings(f->folder()); }
    QString iconFile() const { return f->folder() + QStringLiteral("/临时文件/播放器图标.ico"); }

    std::unique_ptr<WindowFixture> f;
    QString m_args;
};

void TestBadInputs::init()
{
    f = std::make_unique<WindowFixture>();
    m_args = f->folder() + QStringLiteral("/args.txt");
}

void TestBadInputs::cleanup()
{
    f.reset();
}

void TestBadInputs::oddPathsReachScriptVerbatim_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written");
    const auto same = [](const char* tag, const QString& path) {
        QTest::newRow(tag) << path << path;
    };
    same("spaces", QStringLiteral("D:\\my videos\\a  clip .avi"));
    same("quotes", QStringLiteral("/v/\"quoted\" 'single'.avi"));
    same("CRLF line breaks, as from two dropped files", QStringLiteral("/v/a.avi\r\n/v/b.avi\r\n"));
    same("outside GBK", QStringLiteral("/v/한국어 🎬 ñ ŉ.avi"));
    same("10000 characters", QStringLiteral("/v/") + QString(9993, u'長') + QStringLiteral(".avi"));
    // The script is the pane's text, and the pane holds lines: any other line break comes out as
    // the script's own "\r\n".
    QTest::newRow("lone line breaks")
        << QStringLiteral("/v/a\nb\rc\u2028d.avi") << QStringLiteral("/v/a\r\nb\r\nc\r\nd.avi");
}

// Generating writes every path into the script as it stands, and the bytes hold every character:
// GB18030 and UTF-8 have them all.
void TestBadInputs::oddPathsReachScriptVerbatim()
{
    QFETCH(QString, path);
    QFETCH(QString, written);
    if (qstrcmp(QTest::currentDataTag(), "outside GBK") == 0 && !codePageBeyondGbk())
        QSKIP(noCodePageBeyondGbk);
    f->window();
    tick(controls::textSubSwitch);
    tick(controls::vobSubSwitch);
    for (const QString& picker :
         {controls::chooseVideo, controls::textSub1Picker, controls::textSub2Picker,
          controls::textSub3Picker, controls::vobSubPicker}) {
        f->answers << path;
        click(picker);
    }
    click(controls::generate);

    const QByteArray bytes = fileBytes(f->previewPath());
    QCOMPARE(bytes, toCodePage(pane()->text()));
    const QString script = fromCodePage(bytes);
    QCOMPARE(script, pane()->text());
    QVERIFY(script.contains("DirectShowSource(\"" + written + "\",convertFPS=True)"));
    QCOMPARE(script.count("TextSub(\"" + written + "\")"), 3);
    QVERIFY(script.contains("VobSub(\"" + written + "\")"));
    QVERIFY(f->messages.isEmpty());
}

void TestBadInputs::oddFolderAndPlayer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inScript");
    const auto same = [](const char* tag, const QString& name) {
        QTest::newRow(tag) << name << name;
    };
    same("spaces", QStringLiteral("Program Files (x86) Morvane  3 "));
    same("quotes", QStringLiteral("\"quoted\" and 'single'"));
    same("outside GBK", QStringLiteral("한국어 🎬 ñ"));
    QTest::newRow("line breaks") << QStringLiteral("two\nlines\r\nthree")
                                 << QStringLiteral("two\r\nlines\r\nthree");
}

// A program folder and a player with such names: the script names the plug-ins by the folder as it
// is, and the player gets the preview script's path as one whole argument.
void TestBadInputs::oddFolderAndPlayer()
{
    QFETCH(QString, name);
    QFETCH(QString, inScript);
#ifdef Q_OS_WIN
    if (name.contains(u'"') || name.contains(u'\n'))
        QSKIP("Windows file names cannot hold quotes or line breaks");
#endif
    if (qstrcmp(QTest::currentDataTag(), "outside GBK") == 0 && !codePageBeyondGbk())
        QSKIP(noCodePageBeyondGbk);
    const QString folder = f->folder() + pathSeparator() + name;
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/临时文件")));
    const QString player = programFile(folder + QStringLiteral("/player ") + name);
    QVERIFY(writeFakeProgram(player, m_args));
    f->services.programFolder = folder;
    f->answers << player;
    click(controls::choosePlayer);
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);

    click(controls::generate);
    const QString script = fromCodePage(fileBytes(paths::previewScript(folder)));
    const QString plugins =
        f->folder() + pathSeparator() + inScript + pathSeparator() + "LP" + pathSeparator();
    QVERIFY(script.startsWith("LoadPlugin(\"" + plugins + "UnDot.dll\")\r\n"));
    QVERIFY(script.contains("LoadPlugin(\"" + plugins + "DGDecode.dll\")\r\n"));
    click(controls::playExternally);
    QTRY_COMPARE(argumentsWritten(m_args), QStringList{paths::previewScript(folder)});
    QVERIFY(f->messages.isEmpty());
}

// No file can have a path this long here, so nothing can start; the choice is still kept whole.
void TestBadInputs::overlongPlayerPath()
{
    const QString player = f->folder() + u'/' + QString(10000 - f->folder().size() - 1, u'p');
    QCOMPARE(player.size(), 10000);
    f->answers << player;
    click(controls::choosePlayer);
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);
    QCOMPARE(readSetting(settingsFile(), playerSection, playerKey), player);
    click(controls::generate);
    // A player that is not there is not started, as after it was removed.
    click(controls::playExternally);
    QVERIFY(f->messages.isEmpty());
    QTest::qWait(100);
    QVERIFY(!QFile::exists(m_args));
    // At the next start a player that does not exist is forgotten.
    MainWindow second(f->services);
    QCOMPARE(second.outsidePrograms().playerPath(), QString());
}

void TestBadInputs::previewWriteRefused_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("预览用.AVS is a folder") << false;
    QTest::newRow("disk full") << true;
}

// The preview script cannot be written: generating tells it (with the error icon after the
// pane's own information), each edit tells it again, and the script stays in the pane.
void TestBadInputs::previewWriteRefused()
{
    QFETCH(bool, fullDisk);
    if (!fullDisk)
        QVERIFY(QDir(f->folder()).mkpath(QStringLiteral("临时文件/预览用.AVS")));
    f->window();
    std::optional<DiskFullAfter> limit;
    if (fullDisk) {
        limit.emplace(100);
        MORVANE_REQUIRE_DISK_FULL(*limit);
    }
    click(controls::generate);
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane(), "#");
    limit.reset();

    QCOMPARE(f->messages.size(), 3);
    QCOMPARE(f->messages[0].icon, MessageIcon::Information);
    QCOMPARE(f->messages[1].icon, MessageIcon::Error);
    QCOMPARE(f->messages[2].icon, MessageIcon::Information);
    for (const RecordedMessage& m : std::as_const(f->messages))
        QCOMPARE(m.text, previewFailure);
    QVERIFY(pane()->text().startsWith(QStringLiteral("LoadPlugin(")));
    QVERIFY(pane()->text().endsWith(u'#'));
}

void TestBadInputs::readOnlyTempFolder()
{
#ifdef Q_OS_WIN
    QSKIP("file modes are a Unix matter: this case makes the folder read-only through them");
#endif
    const QString folder = f->folder();
    const QString preview = f->previewPath();
    QVERIFY(putFile(preview, "Version()\r\n"));
    // Read-only to everyone, the owner too: the child runs as nobody under root, else as us.
    const QStringList folders{folder, folder + QStringLiteral("/临时文件")};
    for (const QString& path : folders)
        QVERIFY(setMode(path, 0555));
    QVERIFY(setMode(preview, 0444));
    const ChildRun run = runAsNobody(QStringLiteral("temp"), folder);
    for (const QString& path : folders)
        setMode(path, 0755); // so that the folder can be removed
    if (run.skipped)
        QSKIP(qPrintable(run.why));
    QVERIFY2(run.why.isEmpty(), qPrintable(run.why));
    const QString info = QString::number(int(MessageIcon::Information));
    const QString error = QString::number(int(MessageIcon::Error));
    const QString none = QString::number(int(MessageIcon::None));
    const QStringList expected = {
        "message\t" + info + '\t' + previewFailure,  // the pane, on generating
        "message\t" + error + '\t' + previewFailure, // generating itself
        "message\t" + info + '\t' + previewFailure,  // the keystroke
        "message\t" + none + QStringLiteral("\t保存失败！"),
    };
    QCOMPARE(run.lines, expected);
    QCOMPARE(fileBytes(preview), QByteArray("Version()\r\n"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/saved.AVS")));
}

void TestBadInputs::readOnlySettingsFile()
{
#ifdef Q_OS_WIN
    QSKIP("file modes are a Unix matter: this case makes the file read-only through them");
#endif
    const QString folder = f->folder();
    const QString first = folder + QStringLiteral("/first");
    const QString second = folder + QStringLiteral("/second");
    QVERIFY(writeFakeProgram(first, m_args));
    QVERIFY(writeFakeProgram(second, m_args));
    QVERIFY(writeSetting(settingsFile(), playerSection, playerKey, first));
    const QByteArray saved = fileBytes(settingsFile());
    QVERIFY(setMode(folder, 0777));
    QVERIFY(setMode(folder + QStringLiteral("/临时文件"), 0777));
    QVERIFY(setMode(settingsFile(), 0444));

    const ChildRun run = runAsNobody(QStringLiteral("settings"), folder, second);
    if (run.skipped)
        QSKIP(qPrintable(run.why));
    QVERIFY2(run.why.isEmpty(), qPrintable(run.why));
    // Read as before; the new choice holds for this run, silently not stored.
    QCOMPARE(run.lines, QStringList({"restored\t" + first, "player\t" + second}));
    QCOMPARE(fileBytes(settingsFile()), saved);
}

void TestBadInputs::garbageSettingsFile()
{
    QRandomGenerator random(20240611);
    QByteArray garbage(4096, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    QVERIFY(putFile(settingsFile(), garbage));

    QCOMPARE(f->window().outsidePrograms().playerPath(), QString());
    const QString player = f->folder() + QStringLiteral("/player");
    QVERIFY(writeFakeProgram(player, m_args));
    f->answers << player;
    click(controls::choosePlayer);
    QVERIFY(f->messages.isEmpty());
    // The setting is added after the garbage, which stays byte for byte.
    QVERIFY(fileBytes(settingsFile()).startsWith(garbage));
    MainWindow next(f->services);
    QCOMPARE(next.outsidePrograms().playerPath(), player);
}

// The player is chosen while the disk is full: it is used for this run, and the settings file,
// written whole or not at all, keeps the earlier player and every other line.
void TestBadInputs::fullDiskKeepsSettings()
{
    const QString earlier = f->folder() + QStringLiteral("/earlier");
    const QString player = f->folder() + QStringLiteral("/player");
    QVERIFY(writeFakeProgram(earlier, m_args));
    QVERIFY(writeFakeProgram(player, m_args));
    const QString other =
        QStringLiteral("[其他]\r\n") + QString(6000, u'x') + QStringLiteral("\r\n");
    QVERIFY(putFile(settingsFile(), toCodePage(other)));
    QVERIFY(writeSetting(settingsFile(), playerSection, playerKey, earlier));
    const QByteArray settings = fileBytes(settingsFile());
    f->window();
    {
        DiskFullAfter limit(4096);
        MORVANE_REQUIRE_DISK_FULL(limit);
        f->answers << player;
        click(controls::choosePlayer);
    }
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);
    QCOMPARE(fileBytes(settingsFile()), settings);
    QVERIFY(f->messages.isEmpty());
}

// A script of the usual size, saved over an earlier one while the disk is full: the last part of
// the write is still in a buffer when the file is put in place, and that failure counts too.
void TestBadInputs::fullDiskKeepsSavedScript()
{
    const QString target = f->folder() + QStringLiteral("/saved.AVS");
    QVERIFY(putFile(target, "Version()\r\n"));
    click(controls::generate);
    QVERIFY(toCodePage(pane()->text()).size() < 4096);
    {
        DiskFullAfter limit(100);
        MORVANE_REQUIRE_DISK_FULL(limit);
        f->answers << target;
        click(controls::saveAs);
    }
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("保存失败！"));
    QCOMPARE(fileBytes(target), QByteArray("Version()\r\n"));
}

// 10 MB in the pane, as a paste would put it there: the preview file gets it, and a keystroke
// still writes the whole file, each in a bounded time.
void TestBadInputs::tenMegabyteScript()
{
    f->window().show();
    QVERIFY(QTest::qWaitForWindowActive(&f->window()));
    QString big;
    const QString line = QStringLiteral("Subtitle(\"第%1行\")\r\n");
    while (big.size() < 10 * 1000 * 1000)
        big += line.arg(big.size());
    const qsizetype bytes = toCodePage(big).size();
    QVERIFY2(bytes >= 10 * 1000 * 1000, qPrintable(QString::number(bytes)));

    QElapsedTimer timer;
    timer.start();
    pane()->writeText(big);
    const qint64 pasteMs = timer.restart();
    QCOMPARE(fileBytes(f->previewPath()).size(), bytes);
    pane()->setFocus();
    pane()->moveCursor(QTextCursor::End);
    timer.restart();
    QTest::keyClick(pane(), Qt::Key_NumberSign, Qt::NoModifier);
    const qint64 keyMs = timer.elapsed();
    QCOMPARE(fileBytes(f->previewPath()), toCodePage(big + u'#'));
    qInfo("10 MB script: pasted in %lld ms, one keystroke in %lld ms", pasteMs, keyMs);
    // Generous bounds: sanitizer builds on a busy machine are slow, a hang is not.
    QVERIFY(pasteMs < 60000);
    QVERIFY(keyMs < 20000);
    QVERIFY(f->messages.isEmpty());
}

void TestBadInputs::hundredFilesDropped()
{
    QStringList files;
    QString joined;
    for (int i = 0; i < 100; ++i) {
        files << f->folder() + pathSeparator() + QStringLiteral("file %1.avi").arg(i);
        joined += files.last() + QStringLiteral("\r\n");
        // Each one a program: only their number can make the player frame refuse them.
        QVERIFY(writeFakeProgram(files.last(), m_args));
    }
    f->window();
    tick(controls::textSubSwitch);
    QVERIFY(dropFiles(find<TextBox>(controls::videoPath), files));
    QVERIFY(dropFiles(find<TextBox>(controls::textSub1Path), files));
    QCOMPARE(find<TextBox>(controls::videoPath)->text(), joined);
    QCOMPARE(f->window().textSubtitles().fragment(0), "TextSub(\"" + joined + "\")");
    click(controls::generate);
    QVERIFY(fromCodePage(fileBytes(f->previewPath())).contains("(\"" + joined + "\","));

    QVERIFY(dropFiles(find<QGroupBox>(controls::playerFrame), files));
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("不能为快捷方式等非EXE文件"));
    QCOMPARE(f->window().outsidePrograms().playerPath(), QString());
}

void TestBadInputs::hostilePlayerFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray pe = seedFile("pe32_exe_icon_group");
    QVERIFY(pe.startsWith("MZ") && pe.size() > 0x1C0);
    QTest::newRow("truncated in its resources") << pe.first(0x1C0);
    // The icon group type's directory entry leads back to the resource root.
    QByteArray loop = pe;
    loop.replace(0x19C, 4, QByteArray("\0\0\0\x80", 4));
    QTest::newRow("resources in a loop") << loop;
    QByteArray noise(1 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("1 MB of noise") << QByteArray("MZ") + noise;
    QTest::newRow("empty") << QByteArray();
}

// A broken Windows program chosen as the player: no icon comes from it, so the older icon stays
// shown and on disk; the choice is kept, and starting it fails with the message.
void TestBadInputs::hostilePlayerFile()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(putFile(iconFile(), redIcon()));
    const QString player = f->folder() + QStringLiteral("/broken player.exe");
    QVERIFY(putFile(player, bytes));
    QVERIFY(QFile::setPermissions(player, QFile::permissions(player) | QFile::ExeOwner));
    f->answers << player;
    click(controls::choosePlayer);
    QCOMPARE(f->window().outsidePrograms().playerPath(), player);
    QCOMPARE(readSetting(settingsFile(), playerSection, playerKey), player);
    QCOMPARE(fileBytes(iconFile()), redIcon());
    QCOMPARE(find<QLabel>(controls::playerIcon)->pixmap().toImage().pixelColor(4, 4),
             QColor(Qt::red));

    click(controls::generate);
    click(controls::playExternally);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, playFailure);
}

// The stored player has become a folder of that name: it is restored, and playing says it failed.
void TestBadInputs::storedPlayerIsFolder()
{
    const QString folder = f->folder() + QStringLiteral("/player");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeSetting(settingsFile(), playerSection, playerKey, folder));
    QCOMPARE(f->window().outsidePrograms().playerPath(), folder);
    click(controls::generate);
    click(controls::playExternally);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, playFailure);
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (argc == 5 && qstrcmp(argv[1], childFlag) == 0)
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                        QString::fromLocal8Bit(argv[4]));
    TestBadInputs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_badinputs.moc"
