#include "files/programfolder.h"
#include "ui/mainwindow.h"
#include "ui/qttexts.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {

// A benchmarking aid: with MORVANE_QUIT_WHEN_SHOWN set, the program ends once its window has
// painted, so that start-up can be timed from outside.
class QuitWhenShown : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder = morvane::programFolder();
    // Relative paths the user types, and the outside programs we start, see the program folder.
    QDir::setCurrent(folder);
    morvane::installChineseQtTexts(app, folder);
    morvane::MainWindow window(morvane::desktopServices(folder));
    QuitWhenShown quitWhenShown;
    if (qEnvironmentVariableIsSet("MORVANE_QUIT_WHEN_SHOWN"))
        window.installEventFilter(&quitWhenShown);
    window.show();
    return app.exec();
}
