/*
 * Gathers start-up state from the program folder: the MediaInfo path always, and the player with
 * its icon bytes only when a stored player still exists.
 */
#include "files/restore.h"

#include "files/playerfile.h"
#include "files/programfolder.h"
#include "files/textfile.h"

namespace morvane {

StartupRestore restoreAtStartup(const QString& programFolder)
{
    StartupRestore restored;
    restored.mediaInfoPath = paths::mediaInfo(programFolder);
    const QString player = storedPlayer(programFolder);
    // Without a usable player the icon file is never read, so playerPath and playerIcon stay
    // empty.
    if (player.isEmpty())
        return restored;
    restored.playerPath = player;
    restored.playerIcon = readFileBytes(paths::playerIcon(programFolder));
    return restored;
}

} // namespace morvane
