#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// What start-up takes from the program folder: where MediaInfo is, and the stored player with
// the bytes of its icon file (empty when that file is missing or unreadable).
struct StartupRestore
{
    QString mediaInfoPath;
    QString playerPath; // empty unless the stored value names an existing entry
    QByteArray playerIcon;
};

StartupRestore restoreAtStartup(const QString& programFolder);

} // namespace morvane
