#pragma once

#include <QString>

namespace morvane {

inline const QString playerSection = QStringLiteral("播放器设置");
inline const QString playerKey = QStringLiteral("播放器地址");

// An INI reader and writer that behaves like the Windows private-profile functions for what the
// program does with them. A missing file, section or key reads as empty; a read returns at most
// 10239 bytes of a value.
QString readSetting(const QString& file, const QString& section, const QString& key);

// Creates the file, the section and the key as needed; every other line stays byte for byte.
// The file is replaced atomically. False when it could not be written.
bool writeSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value);

} // namespace morvane
