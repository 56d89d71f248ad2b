#include "files/programfolder.h"
#include "ui/mainwindow.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Relative paths the user types, and the outside programs we start, see the program folder.
    QDir::setCurrent(morvane::programFolder());
    morvane::MainWindow window;
    window.show();
    return app.exec();
}
