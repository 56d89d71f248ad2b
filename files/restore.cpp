#include "files/restore.h"

#include "files/programfolder.h"
#include "files/settings.h"
#include "files/textfile.h"

namespace morvane {

StartupRestore restoreAtStartup(const QString& programFolder)
{
    StartupRestore restored;
    restored.mediaInfoPath = paths::mediaInfo(programFolder);
    const QString player = readSetting(paths::settings(programFolder), playerSection, playerKey);
    // A player that has gone since the last run is forgotten quietly; the file is left alone so
    // that putting the player back restores it next time.
    if (!entryExists(player))
        return restored;
    restored.playerPath = player;
    restored.playerIcon = readFileBytes(paths::playerIcon(programFolder));
    return restored;
}

} // namespace morvane
