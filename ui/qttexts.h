#pragma once

#include <QString>

class QCoreApplication;

namespace morvane {

// Where Qt's own translations are: beside the program on Windows, where the program folder
// carries them, and in the system's Qt elsewhere.
QString qtTranslationsFolder(const QString& programFolder);

// Every text the user sees is Chinese, Qt's own too: the edit boxes' context menus, the message
// boxes' buttons and Qt's file dialog. False when the translation could not be loaded; the
// program then runs with Qt's English texts rather than not at all.
bool installChineseQtTexts(QCoreApplication& app, const QString& programFolder);

} // namespace morvane
