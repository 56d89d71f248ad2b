#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// Creates or truncates the file and writes the text's code-page bytes, nothing added. No folder
// is created. False on any failure; a file that cannot be opened keeps its old content.
bool writeTextFile(const QString& path, const QString& text);
// writeTextFile for bytes that are already in the code page.
bool writeFileBytes(const QString& path, const QByteArray& bytes);

// Like writeTextFile, but the old file stays intact on any failure: the bytes go to a temporary
// file in the same folder that then replaces it. Where the folder refuses new files but the file
// itself is writable, it is written in place.
bool saveTextFile(const QString& path, const QString& text);

// saveTextFile for bytes that are already in the code page, such as a whole settings file.
bool saveFileBytes(const QString& path, const QByteArray& bytes);

// The whole file, or empty bytes on any failure.
QByteArray readFileBytes(const QString& path);

// A file or folder of that name exists, or a name with wildcards ("*", "?") in its last component
// matches an entry of its folder. "" never exists. Symbolic links are followed: a link whose
// target is gone does not exist, since nothing could be started or opened through it.
bool entryExists(const QString& path);

} // namespace morvane
