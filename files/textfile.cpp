#include "files/textfile.h"

#include "core/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace morvane {
namespace {

bool writeAll(QFileDevice& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity nameCase = Qt::CaseInsensitive;
bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}
#else
constexpr Qt::CaseSensitivity nameCase = Qt::CaseSensitive;
bool isSeparator(QChar c)
{
    return c == u'/';
}
#endif

bool sameChar(QChar a, QChar b)
{
    return nameCase == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
}

// "*" is any run of characters, "?" exactly one, and every other character stands for itself, so
// names holding "[" match themselves. Backtracks only to the last "*": no input can make it hang.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;
    qsizetype starMatched = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            starMatched = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || sameChar(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starMatched;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool hasWildcard(QStringView text)
{
    return text.contains(u'*') || text.contains(u'?');
}

// Wildcards count only in the last component, as when the platform searches a folder for them.
bool wildcardEntryExists(const QString& path, qsizetype nameStart)
{
    const QString folder = nameStart == 0 ? QStringLiteral(".") : path.left(nameStart);
    const QStringView pattern = QStringView(path).sliced(nameStart);
    const QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (wildcardMatch(pattern, entry) && QFileInfo::exists(dir.filePath(entry)))
            return true;
    }
    return false;
}

} // namespace

bool writeTextFile(const QString& path, const QString& text)
{
    return writeFileBytes(path, toCodePage(text));
}

bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = writeAll(file, bytes) && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool saveTextFile(const QString& path, const QString& text)
{
    return saveFileBytes(path, toCodePage(text));
}

bool saveFileBytes(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // Left uncommitted, the temporary file is discarded and the old file stays as it was. The
    // flush is checked on its own: commit() misses a failure of the buffered last write (a full
    // disk), and would put a cut-off file in place of the old one.
    return file.open(QIODevice::WriteOnly) && writeAll(file, bytes) && file.flush() &&
           file.commit();
}

QByteArray readFileBytes(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    return bytes;
}

bool entryExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    qsizetype nameStart = path.size();
    while (nameStart > 0 && !isSeparator(path[nameStart - 1]))
        --nameStart;
    if (hasWildcard(QStringView(path).sliced(nameStart)))
        return wildcardEntryExists(path, nameStart);
    return QFileInfo::exists(path);
}

} // namespace morvane
