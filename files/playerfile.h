#pragma once

#include <QString>

namespace morvane {

// Where the settings file keeps the player.
inline const QString playerSection = QStringLiteral("播放器设置");
inline const QString playerKey = QStringLiteral("播放器地址");

// Whether a text dropped on the player frame names a player program. On Windows its last three
// characters must be "exe" in any letter case; elsewhere it must be one path naming a regular
// executable file. A drop of several files, which ends in "\r\n", is never one.
bool isPlayerProgram(const QString& droppedText);

// Stores the chosen player for the next start. A path holding a line break would add lines to the
// settings file and come back as another path, so it is used for this run but not stored. Failures
// are silent: the player still works until the program ends.
void storePlayer(const QString& programFolder, const QString& playerPath);

// The player stored for this start, or empty when none is stored or what it names is gone.
QString storedPlayer(const QString& programFolder);

} // namespace morvane
