/*
 * Drives the buttons and the drop frame for two outside programs: MediaInfo, run on the source
 * video, and the user's player, run on the preview script. The player is kept in three places:
 * m_playerPath, the settings file and the icon label. Choosing, dropping or rejecting a player
 * updates all three. The player's icon is refreshed into a file in the program folder and shown
 * from that file.
 */
#include "ui/outsideprograms.h"

#include "files/playerfile.h"
#include "files/process.h"
#include "files/programfolder.h"
#include "files/restore.h"
#include "files/textfile.h"
#include "ui/iconimage.h"
#include "ui/playericon.h"
#include "ui/widgets/droptarget.h"
#include "ui/widgets/textbox.h"

#include <QLabel>
#include <QPushButton>

namespace morvane {
namespace {

FileRequest playerRequest()
{
    FileRequest request;
#ifdef Q_OS_WIN
    request.filter = QStringLiteral("播放器的exe程序|*.exe");
#else
    request.executablesOnly = true; // programs here have no ".exe"
#endif
    return request;
}

} // namespace

OutsidePrograms::OutsidePrograms(const Services& services, Controls controls, QObject* parent)
    : QObject(parent), m_services(services), m_controls(controls),
      m_playerPicker(services, playerRequest())
{
    // clang-format off
    connect(m_controls.videoInfo,      &QPushButton::clicked,      this, &OutsidePrograms::videoInformation);
    connect(m_controls.choosePlayer,   &QPushButton::clicked,      this, &OutsidePrograms::choosePlayer);
    connect(m_controls.playerDrop,     &DropTarget::fileReceived,  this, &OutsidePrograms::playerDropped);
    connect(m_controls.playExternally, &QPushButton::clicked,      this, &OutsidePrograms::playExternally);
    // clang-format on
}

void OutsidePrograms::restore(const StartupRestore& restored)
{
    // MediaInfo's path is always taken; an empty stored player leaves the current path and icon as
    // they are.
    m_mediaInfoPath = restored.mediaInfoPath;
    if (restored.playerPath.isEmpty())
        return;
    m_playerPath = restored.playerPath;
    m_controls.playerIcon->setPixmap(iconPixmap(restored.playerIcon));
}

void OutsidePrograms::videoInformation()
{
    const QString video = m_controls.videoPath->text();
    // With no video path, nothing runs and no message shows.
    if (video.isEmpty())
        return;
    if (!startProgram(m_mediaInfoPath, video))
        m_services.showMessage(
            QStringLiteral(
                "调用 MediaInfo 失败，请检查MediaInfo文件夹下MediaInfo.exe程序有无存在或是损坏。"),
            MessageIcon::Information);
}

void OutsidePrograms::choosePlayer()
{
    // An empty result changes nothing.
    const QString path = m_playerPicker.choose();
    if (!path.isEmpty())
        acceptPlayer(path);
}

void OutsidePrograms::playerDropped(const QString& text)
{
    if (isPlayerProgram(text)) {
        acceptPlayer(text);
        return;
    }
    // A rejected drop also forgets any earlier player, both in memory and in the settings file.
    m_services.showMessage(QStringLiteral("不能为快捷方式等非EXE文件"), MessageIcon::None);
    m_playerPath.clear();
    storePlayer(m_services.programFolder, QString());
    m_controls.playerIcon->setPixmap(QPixmap()); // the icon file itself stays
}

void OutsidePrograms::acceptPlayer(const QString& path)
{
    m_playerPath = path;
    // refreshPlayerIcon gets the icon file's path and runs before showIconFile reads that file, so
    // the label shows what the file holds after the refresh.
    refreshPlayerIcon(path, paths::playerIcon(m_services.programFolder));
    showIconFile();
    storePlayer(m_services.programFolder, path);
}

void OutsidePrograms::showIconFile()
{
    m_controls.playerIcon->setPixmap(
        iconPixmap(readFileBytes(paths::playerIcon(m_services.programFolder))));
}

void OutsidePrograms::playExternally()
{
    // When entryExists rejects the path, the button does nothing and says nothing.
    if (!entryExists(m_playerPath))
        return;
    if (!startProgram(m_playerPath, paths::previewScript(m_services.programFolder)))
        m_services.showMessage(QStringLiteral("播放失败 播放器地址 和 预览用.avs 无误？……"),
                               MessageIcon::None);
}

} // namespace morvane
