/*
 * Builds the program the monkey drives. The constructor fills Services with lambdas that answer
 * from the dice and record notes, creates the pool of files in m_filesFolder, then opens the
 * window. open() hooks the window's hyperlinks, " 生成 " button and script pane to the notes and
 * flags that takeNotes(), takeGenerated() and paneWritten() report, and restart() repeats it on
 * the same program folder. The constructor must set programFolder before makeFiles(), which places
 * MediaInfo under it.
 */
#include "tests/soak/soakprogram.h"

#include "files/programfolder.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "tunes/tuneplayer.h"
#include "ui/widgets/hyperlink.h"
#include "ui/widgets/scriptpane.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace morvane::soak {
namespace {

// Tunes are not heard in a soak; nor are they kept, which would grow with every click.
class SilentTunes : public TunePlayer
{
public:
    // Only the playing flag changes; the bytes are dropped at once.
    void play(const QByteArray&) override { m_playing = true; }
    void stop() override { m_playing = false; }
    bool isPlaying() const override { return m_playing; }

private:
    bool m_playing = false;
};

// Escapes CR and LF so a note stays on one log line. Longer texts keep 40 characters plus the
// escaped length: 100 characters become the first 40 and "…(100)".
QString shortened(QString text)
{
    text.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), "\\n");
    return text.size() > 40 ? text.left(40) + QStringLiteral("…(%1)").arg(text.size()) : text;
}

// True only if every byte was written. Callers here ignore the result.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Adds execute bits to the modes the file already has.
bool makeExecutable(const QString& path)
{
    QFile file(path);
    return file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

} // namespace

// The window is built last, after the services it is given exist.
SoakProgram::SoakProgram(Dice& dice) : m_dice(dice)
{
    // previewPath() lies inside this folder, so it has to exist before any preview file can be
    // written there.
    QDir(m_programFolder.path()).mkdir(QStringLiteral("临时文件"));
    m_services.programFolder = QDir::toNativeSeparators(m_programFolder.path());
    // The message's third argument is ignored, and the icon is recorded as its number.
    m_services.message = [this](const QString& text, MessageIcon icon, const QString&) {
        m_notes << QStringLiteral("message %1 \"%2\"").arg(int(icon)).arg(shortened(text));
    };
    // Every file request gets the same answer, whatever it asks for.
    m_services.chooseFile = [this](const FileRequest&) { return answerDialog(); };
    m_services.tunes = std::make_shared<SilentTunes>();
    m_services.drawTune = [this] { return m_dice.below(2); };
    m_services.previewProgram = QStringLiteral(MORVANE_PREVIEW_PROGRAM);
    makeFiles();
    open();
}

// Members go in reverse order, so the window is destroyed before the services and folders its
// lambdas refer to.
SoakProgram::~SoakProgram() = default;

void SoakProgram::makeFiles()
{
    const QDir dir(m_filesFolder.path());
    const auto path = [&dir](const QString& name) {
        return QDir::toNativeSeparators(dir.filePath(name));
    };
    const QString args = dir.filePath(QStringLiteral("arguments.txt"));
    dir.mkpath(QStringLiteral("文件夹 with blanks"));
    dir.mkpath(QStringLiteral("a b"));
    const QStringList existing = {QStringLiteral("clip.avi"), QStringLiteral("a b/my clip.mkv"),
                                  QStringLiteral("中文 字幕.srt"), QStringLiteral("it's.idx")};
    for (const QString& name : existing)
        writeBytes(dir.filePath(name), "not really a video\r\n");
    // The four files above, in that order, written before any dialog can pick them.
    m_files << path(existing[0]) << path(existing[1]) << path(existing[2]) << path(existing[3]);
#ifndef Q_OS_WIN
    // Windows allows no double quote in a name.
    writeBytes(dir.filePath(QStringLiteral("引号\"x\".ass")), "[Script Info]\r\n");
    m_files << path(QStringLiteral("引号\"x\".ass"));
#endif
    // A path that does not exist and a folder, so dialogs also answer with these.
    m_files << path(QStringLiteral("不存在.avi")) << path(QStringLiteral("文件夹 with blanks"));

    // Players: two that start and note their arguments, one with an icon in its resources.
    const QString player = programFile(dir.filePath(QStringLiteral("player")));
    const QString chinesePlayer = programFile(dir.filePath(QStringLiteral("播放器 程序")));
    writeFakeProgram(player, args);
    writeFakeProgram(chinesePlayer, args);
    const QString iconPlayer = dir.filePath(QStringLiteral("icon player.exe"));
    // QFile::copy does not overwrite. The files folder is new for each SoakProgram, so the target
    // is never there yet.
    QFile::copy(QStringLiteral(MORVANE_FUZZ_CORPUS "/fuzz_iconextract/pe32_exe_icon_group"),
                iconPlayer);
    makeExecutable(iconPlayer);
    m_files << QDir::toNativeSeparators(player) << QDir::toNativeSeparators(chinesePlayer)
            << QDir::toNativeSeparators(iconPlayer);

    // MediaInfo beside the program, so that the video-information button starts something.
    const QString mediaInfo = paths::mediaInfo(m_services.programFolder);
    // The folder MediaInfo goes in may be nested and not yet made.
    QDir().mkpath(QFileInfo(mediaInfo).path());
    writeFakeProgram(mediaInfo, args);
}

void SoakProgram::open()
{
    m_window = std::make_unique<MainWindow>(m_services);
    // A new window's pane has not been written. m_generated is kept until takeGenerated() reads
    // it.
    m_paneWritten = false;
    // Only links that exist now are redirected. Opening one is noted instead of launched.
    for (Hyperlink* link : m_window->findChildren<Hyperlink*>())
        link->open = [this](const QUrl& url) {
            m_notes << QStringLiteral("opens ") + url.toString();
        };
    QObject::connect(m_window->findChild<QPushButton*>(test::controls::generate),
                     &QPushButton::clicked, [this] { m_generated = true; });
    QObject::connect(m_window->findChild<ScriptPane*>(test::controls::scriptPane),
                     &ScriptPane::changed, [this] { m_paneWritten = true; });
    m_window->show();
    // A window that never becomes active is noted, not failed.
    if (!QTest::qWaitForWindowActive(m_window.get()))
        m_notes << QStringLiteral("the window did not become active");
}

void SoakProgram::restart()
{
    // The old window is destroyed before the new one is built, so two never exist at once.
    m_window.reset();
    open();
}

QString SoakProgram::folder() const
{
    return m_services.programFolder;
}

QString SoakProgram::previewPath() const
{
    return QDir(m_programFolder.path()).filePath(QStringLiteral("临时文件/预览用.AVS"));
}

QString SoakProgram::takeNotes()
{
    // An empty string when nothing was noted.
    const QString notes = m_notes.join(QStringLiteral("; "));
    m_notes.clear();
    return notes;
}

bool SoakProgram::takeGenerated()
{
    // Returns the flag and clears it in one step.
    return std::exchange(m_generated, false);
}

// An empty string stands for a cancelled dialog. m_files always holds at least nine paths by now.
QString SoakProgram::answerDialog()
{
    if (m_dice.chance(30)) {
        m_notes << QStringLiteral("dialog cancelled");
        return {};
    }
    const QString& answer = m_dice.pick(m_files);
    m_notes << QStringLiteral("dialog answers ") + QFileInfo(answer).fileName();
    return answer;
}

} // namespace morvane::soak
