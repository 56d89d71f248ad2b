#pragma once

// Reading and writing a whole file in one call, for setting up a case and checking what it left.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace morvane::test {

// The whole file, or "<missing>" when it cannot be read: so a file that is not there never passes
// for an empty one, nor for any content a test expects.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The whole file, or nothing when it cannot be read: for a resource or an input whose absence
// the case shows in other ways.
inline QByteArray fileBytesOrEmpty(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the bytes the whole file; whether all of them were written.
inline bool putFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace morvane::test
