/*
 * Writes a test script's bytes into the temporary folder, ending the program when the file cannot
 * be written.
 */
#include "tests/support/scriptfolder.h"

#include "tests/support/filebytes.h"

namespace morvane::test {

QString ScriptFolder::writeBytes(const QString& name, const QByteArray& bytes) const
{
    const QString file = path(name);
    if (!putFile(file, bytes))
        qFatal("cannot write the test script %s", qPrintable(file));
    return file;
}

} // namespace morvane::test
