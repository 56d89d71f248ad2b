#include "files/programfolder.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString folder = morvane::programFolder();
    // Relative paths the user types, and the outside programs we start, see the program folder.
    QDir::setCurrent(folder);
    morvane::MainWindow window(morvane::desktopServices(folder));
    window.show();
    return app.exec();
}
