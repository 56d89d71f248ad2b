#include "tests/plugins/realengine.h"

#include "core/script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace morvane::test {

QString useRealEngine(const ScriptFolder& scripts)
{
    const QString library = qEnvironmentVariable("MORVANE_REAL_AVISYNTH");
    if (library.isEmpty())
        return QStringLiteral("MORVANE_REAL_AVISYNTH is not set, so the real AviSynth+ is not "
                              "tried (test.sh builds it with scripts/avisynthplus.sh and sets it "
                              "to its libavisynth.so)");
    if (!QFileInfo::exists(library))
        return QStringLiteral("MORVANE_REAL_AVISYNTH names %1, which does not exist").arg(library);
    qputenv("AVISYNTH_LIBRARY", QFile::encodeName(library));
    // The engine autoloads plug-ins from the home folder and from LD_LIBRARY_PATH the first time
    // a script names a function it lacks: only those built with it may answer here.
    const QString home = scripts.path(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qunsetenv("LD_LIBRARY_PATH");
    // Never a sound device: nothing is heard while the tests run.
    qputenv("MORVANE_PREVIEW_AUDIO",
            "memory:" + QFile::encodeName(scripts.path(QStringLiteral("heard.pcm"))));
    return {};
}

QString realEngineInProcess(const QString& home)
{
    const QString library = qEnvironmentVariable("MORVANE_REAL_AVISYNTH");
    if (!library.isEmpty()) {
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("LD_LIBRARY_PATH");
    }
    return library;
}

QString lpFolder()
{
    return QStringLiteral(MORVANE_LP_FOLDER);
}

QString pluginHeaderLines(int count, const QString& lp)
{
    const QString programFolder = QFileInfo(lp).absolutePath();
    const QStringList lines =
        pluginHeader(programFolder, QLatin1Char('/')).split(QStringLiteral("\r\n"));
    return lines.mid(0, count).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace morvane::test
