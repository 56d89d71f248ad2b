/*
 * Refreshes the player's icon file from the program file's own icon resource, falling back to an
 * icon theme picture saved as ICO.
 */
#include "ui/playericon.h"

#include "files/iconextract.h"

#include <QFileInfo>
#include <QIcon>
#include <QSaveFile>

namespace morvane {
namespace {

bool writeThemeIcon(const QString& playerPath, const QString& iconPath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(playerPath);
    Q_UNUSED(iconPath);
    return false;
#else
    // The theme is searched by the program's file name, extension included.
    const QIcon icon = QIcon::fromTheme(QFileInfo(playerPath).fileName());
    if (icon.isNull())
        return false;
    const QImage image = icon.pixmap(32, 32).toImage();
    // QSaveFile replaces the icon file only on commit, so any failed step leaves the older one in
    // place.
    QSaveFile file(iconPath);
    // commit() misses a failing buffered write: the flush must be checked first.
    return !image.isNull() && file.open(QIODevice::WriteOnly) && image.save(&file, "ICO") &&
           file.flush() && file.commit();
#endif
}

} // namespace

void refreshPlayerIcon(const QString& playerPath, const QString& iconPath)
{
    if (!extractIconToFile(playerPath, iconPath))
        writeThemeIcon(playerPath, iconPath);
}

} // namespace morvane
