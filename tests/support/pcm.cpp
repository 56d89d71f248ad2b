/*
 * Reads the whole file as little-endian samples. s16 values are divided by 32768, so -32768
 * becomes -1.0 and 32767 just under 1. Any other format word is read as f32, and a trailing
 * partial sample is dropped.
 */
#include "tests/support/pcm.h"

#include <QFile>
#include <QtEndian>

namespace morvane::test {

QVector<double> readPcm(const QString& path, const QString& format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QVector<double> values;
    if (format == QLatin1String("s16")) {
        for (qsizetype at = 0; at + 2 <= bytes.size(); at += 2)
            values << qFromLittleEndian<qint16>(bytes.constData() + at) / 32768.0;
    } else {
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            values << static_cast<double>(qFromLittleEndian<float>(bytes.constData() + at));
    }
    return values;
}

} // namespace morvane::test
