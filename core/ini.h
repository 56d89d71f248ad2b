#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The rules of an INI file as the Windows private-profile functions have them, for what the
// program does with them, on the file's bytes. A file that does not exist is given as no bytes.
namespace morvane::ini {

// What the key holds: empty when the section or key is missing; at most 10239 bytes of it.
QString value(QByteArrayView file, const QString& section, const QString& key);

// The file with the key set to `value`, the section and the key added as needed; every other
// line stays byte for byte.
QByteArray withValue(QByteArray file, const QString& section, const QString& key,
                     const QString& value);

} // namespace morvane::ini
