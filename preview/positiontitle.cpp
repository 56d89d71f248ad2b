#include "preview/positiontitle.h"

#include <algorithm>

namespace morvane::preview {

QString frameStartTime(int frame, unsigned numerator, unsigned denominator)
{
    // In whole seconds and a remainder, so that no product of a clip's numbers overflows.
    const quint64 rate = std::max(numerator, 1u);
    const quint64 scaled = static_cast<quint64>(std::max(frame, 0)) * denominator;
    const quint64 seconds = scaled / rate;
    const quint64 millis = scaled % rate * 1000 / rate;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(millis, 3, 10, QLatin1Char('0'));
}

QString positionTitle(const QString& name, int frame, int frames, unsigned numerator,
                      unsigned denominator)
{
    // In one pass: a name holding "%2" stays as it is.
    return QStringLiteral("%1 - %2/%3 - %4")
        .arg(name, QString::number(frame), QString::number(frames),
             frameStartTime(frame, numerator, denominator));
}

QString errorTitle(const QString& name)
{
    return name + QStringLiteral(" - 脚本有错误");
}

} // namespace morvane::preview
