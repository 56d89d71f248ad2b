#include "files/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace morvane {
namespace {

// The reader asks for the first spelling and the writer writes the second; a file that is not
// there yet is created under the writer's.
const QString readName = QStringLiteral("配置.ini");
const QString createdName = QStringLiteral("配置.INI");

#ifndef Q_OS_WIN
// Only ASCII letters differ in case here: the rest of the name is Chinese.
bool sameNameIgnoringAsciiCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}
#endif

QString folderWithSeparator(const QString& folder)
{
    return folder + pathSeparator();
}

// Windows finds "配置.ini" whatever its letter case, so only a missing file needs the writer's
// spelling. Elsewhere every spelling on disk is a different file, so the one that exists is taken;
// with several, always the same one, so that reads and writes never drift apart: the reader's
// spelling first, then the lowest in code-unit order.
QString settingsFileName(const QString& folder)
{
#ifdef Q_OS_WIN
    return QFileInfo::exists(folderWithSeparator(folder) + readName) ? readName : createdName;
#else
    const QDir dir(folderWithSeparator(folder));
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList spellings;
    for (const QString& entry : entries) {
        if (sameNameIgnoringAsciiCase(entry, readName))
            spellings.append(entry);
    }
    if (spellings.isEmpty())
        return createdName;
    if (spellings.contains(readName))
        return readName;
    return *std::min_element(spellings.cbegin(), spellings.cend());
#endif
}

} // namespace

QChar pathSeparator()
{
#ifdef Q_OS_WIN
    return u'\\';
#else
    return u'/';
#endif
}

QString programFolder()
{
    QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // "C:\" and "/" end in a separator; every path is built as folder + separator + name.
    while (folder.endsWith(pathSeparator()))
        folder.chop(1);
    return folder;
}

namespace paths {

QString previewScript(const QString& folder)
{
    return folder + pathSeparator() + u"临时文件" + pathSeparator() + u"预览用.AVS";
}

QString playerIcon(const QString& folder)
{
    return folder + pathSeparator() + u"临时文件" + pathSeparator() + u"播放器图标.ico";
}

QString mediaInfo(const QString& folder)
{
#ifdef Q_OS_WIN
    const QString program = QStringLiteral("MediaInfo.exe");
#else
    const QString program = QStringLiteral("MediaInfo");
#endif
    return folder + pathSeparator() + u"MediaInfo" + pathSeparator() + program;
}

QString settings(const QString& folder)
{
    return folderWithSeparator(folder) + settingsFileName(folder);
}

} // namespace paths
} // namespace morvane
