#pragma once

// A temporary folder for the scripts a test opens in the preview and the files the preview writes
// for it (a memory sound output's PCM), gone with the test.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace morvane::test {

class ScriptFolder
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The file's path. A file that cannot be written ends the program: every check after it
    // would be about a script that is not there.
    QString writeBytes(const QString& name, const QByteArray& bytes) const;
    // In UTF-8, which the stand-in library reads its scripts in.
    QString write(const QString& name, const QString& text) const
    {
        return writeBytes(name, text.toUtf8());
    }

private:
    QTemporaryDir m_dir;
};

} // namespace morvane::test
