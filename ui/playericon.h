#pragma once

#include <QString>

namespace morvane {

// Writes the player's icon into the icon file. A program file without an icon resource, the rule
// on Linux, gets the desktop icon theme's icon for its name; when neither has one, the older icon
// file stays as it was.
void refreshPlayerIcon(const QString& playerPath, const QString& iconPath);

} // namespace morvane
