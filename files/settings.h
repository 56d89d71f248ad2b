#pragma once

#include <QString>

namespace morvane {

// A setting in an INI file, by the rules of core/ini.h. A missing or unreadable file reads as
// empty.
QString readSetting(const QString& file, const QString& section, const QString& key);

// Creates the file as needed and replaces it atomically. False when it could not be written, and
// when the file exists but cannot be read.
bool writeSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value);

} // namespace morvane
