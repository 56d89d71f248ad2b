#include "files/settings.h"

#include "core/ini.h"
#include "files/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace morvane {
namespace {

// Unlike a read, a write must tell a missing file (start empty) from one it cannot read: writing
// over the latter would throw away every other setting in it.
std::optional<QByteArray> readForUpdate(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QByteArray();
    if (info.isDir())
        return std::nullopt;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace

QString readSetting(const QString& file, const QString& section, const QString& key)
{
    return ini::value(readFileBytes(file), section, key);
}

bool writeSetting(const QString& file, const QString& section, const QString& key,
                  const QString& value)
{
    if (file.isEmpty())
        return false;
    const std::optional<QByteArray> bytes = readForUpdate(file);
    if (!bytes)
        return false;
    return saveFileBytes(file, ini::withValue(*bytes, section, key, value));
}

} // namespace morvane
