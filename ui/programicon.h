#pragma once

#include <QIcon>

namespace morvane {

// The program's own icon, for the main window and the message boxes.
QIcon programIcon();

} // namespace morvane
