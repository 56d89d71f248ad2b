#pragma once

#include <QByteArray>
#include <QString>

namespace morvane {

// The icon of a source as a complete icon file, or empty when there is none. The last three
// characters of the source name, in any letter case, decide how the bytes are read: "exe", "dll"
// and "icl" are Windows program files whose first icon group is taken, "ico" is an icon file
// whose images are written out again; any other name gives nothing. Any bytes are safe to pass.
QByteArray extractIcon(const QByteArray& sourceBytes, const QString& sourceName);

// Writes the icon of the source file to the target, replacing it at once. Returns whether the
// target was written; when not, an existing target keeps its bytes. Sources above 256 MB are
// refused unread.
bool extractIconToFile(const QString& sourcePath, const QString& targetPath);

} // namespace morvane
