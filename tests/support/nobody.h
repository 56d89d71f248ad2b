#pragma once

// What every test that runs a case as the user nobody needs, whichever layer it tests. Tests run
// as root, and root ignores file permissions, so such a case starts its own test program again
// through setpriv.

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace morvane::test {

// chmod; false where modes do not exist or it failed.
inline bool setMode(const QString& path, unsigned mode)
{
#ifdef Q_OS_UNIX
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
#else
    Q_UNUSED(path);
    Q_UNUSED(mode);
    return false;
#endif
}

// The build folder may be closed to nobody, so the child runs from a copy in an open folder.
// Empty when no such copy could be made.
inline QString programNobodyCanRun()
{
    static QTemporaryDir folder;
    static QString copy;
    if (copy.isEmpty() && folder.isValid() && setMode(folder.path(), 0755)) {
        const QString target = folder.filePath(QStringLiteral("child"));
        if (QFile::copy(QCoreApplication::applicationFilePath(), target) && setMode(target, 0755))
            copy = target;
    }
    return copy;
}

} // namespace morvane::test
