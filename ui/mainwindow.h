#pragma once

#include <QWidget>

namespace morvane {

class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
};

} // namespace morvane
