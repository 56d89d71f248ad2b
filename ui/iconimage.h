#pragma once

#include <QByteArray>
#include <QPixmap>

namespace morvane {

// The image of an ICO file closest to size x size, scaled to it; a null pixmap when the bytes
// hold no readable icon.
QPixmap iconPixmap(const QByteArray& icoBytes, int size = 32);

} // namespace morvane
