#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// Creates or truncates the file and writes the text's code-page bytes, nothing added. No folder
// is created. False on any failure; a file that cannot be opened keeps its old content.
bool writeTextFile(const QString& path, const QString& text);

// Like writeTextFile, but the old file stays intact on any failure: the bytes go to a temporary
// file in the same folder that then replaces it. Where the folder refuses new files but the file
// itself is writable, it is written in place.
bool saveTextFile(const QString& path, const QString& text);

// The whole file, or empty bytes on any failure.
QByteArray readFileBytes(const QString& path);

// A file or folder of that name exists, or a name with wildcards matches one. "" never exists.
bool entryExists(const QString& path);

} // namespace morvane
