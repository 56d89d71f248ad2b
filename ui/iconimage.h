#pragma once

#include <QByteArray>
#include <QPixmap>

namespace morvane {

// The image of an ICO file closest to size x size, at its own size: the picture box shows it
// unscaled. A null pixmap when the bytes hold no readable icon.
QPixmap iconPixmap(const QByteArray& icoBytes, int size = 32);

} // namespace morvane
