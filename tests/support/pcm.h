#pragma once

// The PCM a memory sound output wrote (MORVANE_PREVIEW_AUDIO=memory:PATH), for a test to compare
// with the sound the clip holds.

#include <QString>
#include <QVector>

namespace morvane::test {

// The samples as values in -1 .. 1, channels interleaved; `format` is `audio`'s word for them,
// s16 or f32. Empty when the file cannot be read.
QVector<double> readPcm(const QString& path, const QString& format);

} // namespace morvane::test
