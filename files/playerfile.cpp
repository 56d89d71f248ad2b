#include "files/playerfile.h"

#include "files/programfolder.h"
#include "files/settings.h"
#include "files/textfile.h"

#include <QFileInfo>

namespace morvane {

bool isPlayerProgram(const QString& droppedText)
{
#ifdef Q_OS_WIN
    return droppedText.right(3).compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0;
#else
    if (droppedText.contains(QLatin1Char('\n')) || droppedText.contains(QLatin1Char('\r')))
        return false;
    const QFileInfo file(droppedText);
    return file.isFile() && file.isExecutable();
#endif
}

void storePlayer(const QString& programFolder, const QString& playerPath)
{
    if (playerPath.contains(QLatin1Char('\n')) || playerPath.contains(QLatin1Char('\r')))
        return;
    writeSetting(paths::settings(programFolder), playerSection, playerKey, playerPath);
}

QString storedPlayer(const QString& programFolder)
{
    const QString player = readSetting(paths::settings(programFolder), playerSection, playerKey);
    // A player that has gone since the last run is forgotten quietly; the file is left alone so
    // that putting the player back restores it next time.
    return entryExists(player) ? player : QString();
}

} // namespace morvane
