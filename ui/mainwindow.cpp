#include "ui/mainwindow.h"

namespace morvane {

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("   Morvane3.0  -- "));
    setFixedSize(800, 580);
}

} // namespace morvane
