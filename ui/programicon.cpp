/*
 * Loads the program's icon from the application's compiled resources.
 */
#include "ui/programicon.h"

namespace morvane {

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/icons/morvane.ico"));
}

} // namespace morvane
