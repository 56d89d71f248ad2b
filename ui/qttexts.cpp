#include "ui/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace morvane {

QString qtTranslationsFolder(const QString& programFolder)
{
#ifdef Q_OS_WIN
    return programFolder + QStringLiteral("\\translations");
#else
    Q_UNUSED(programFolder);
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

bool installChineseQtTexts(QCoreApplication& app, const QString& programFolder)
{
    // Owned by the application, so that it lives exactly as long as the texts it gives.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), qtTranslationsFolder(programFolder)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace morvane
