#include "preview/scriptfollower.h"

#include <QFileInfo>

namespace morvane::preview {

ScriptFollower::ScriptFollower()
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietMs);
    // A coarse timer may fire 5 % early: 20 ms before the file has been quiet as long as promised.
    m_quiet.setTimerType(Qt::PreciseTimer);
    // clang-format off
    connect(&m_watcher, &QFileSystemWatcher::fileChanged,      this, &ScriptFollower::fileTouched);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &ScriptFollower::folderTouched);
    connect(&m_quiet,   &QTimer::timeout,                      this, &ScriptFollower::changed);
    // clang-format on
}

void ScriptFollower::follow(const QString& path)
{
    m_quiet.stop();
    m_missed = false;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_path = path;
    if (m_path.isEmpty())
        return;
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    watchFile();
}

void ScriptFollower::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        m_quiet.stop();
    else if (std::exchange(m_missed, false))
        m_quiet.start();
}

void ScriptFollower::settle()
{
    m_quiet.stop();
    m_missed = false;
}

void ScriptFollower::watchFile()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void ScriptFollower::fileTouched()
{
    // A file removed or renamed away drops out of the watch; its successor is taken up here or
    // when the folder says it has come.
    watchFile();
    if (!m_enabled) {
        m_missed = true;
        return;
    }
    m_quiet.start();
}

void ScriptFollower::folderTouched()
{
    // Other files in the folder come and go too (the player's icon): only a file of this name
    // that the watch has lost counts.
    if (m_watcher.files().contains(m_path) || !QFileInfo::exists(m_path))
        return;
    fileTouched();
}

} // namespace morvane::preview
