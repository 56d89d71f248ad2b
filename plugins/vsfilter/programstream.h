#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace morvane::vsfilter {

// Gathers one DVD subpicture from a .sub, an MPEG program stream: the payloads of the private
// stream packets of subpicture stream `stream` (0 to 31) from `position` on, until the size that
// the subpicture's first two bytes give. Returns an empty text on success, else what is wrong.
QString readSubpicture(QByteArrayView sub, qint64 position, int stream, QByteArray& subpicture);

} // namespace morvane::vsfilter
