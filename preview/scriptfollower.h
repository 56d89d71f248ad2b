#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace morvane::preview {

// Watches the script file open in the picture window and says when it has changed and then been
// quiet for a while: the main program rewrites it at every key typed in its script pane, and a
// write may come in pieces (the file truncated, then written). The folder is watched too, so that
// a file replaced by another (an editor saving by renaming, a file deleted and written anew) is
// followed on, where a watch on the file alone would end with the old one.
class ScriptFollower : public QObject
{
    Q_OBJECT

public:
    static constexpr int quietMs = 400;

    ScriptFollower();

    // Follows `path` from now on; an empty path follows nothing.
    void follow(const QString& path);
    // Off, changes are let go by; switched on again after one, changed() follows once the file
    // is quiet, so that the picture is the script's again.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // The file is being read as it is now: the changes so far need no reload of their own.
    void settle();

signals:
    void changed();

private:
    void fileTouched();
    void folderTouched();
    void watchFile();

    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QString m_path;
    bool m_enabled = true;
    bool m_missed = false; // a change came while following was off
};

} // namespace morvane::preview
