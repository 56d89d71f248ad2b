#pragma once

#include <QString>

namespace morvane::preview {

// When frame `frame` starts at the clip's rate of numerator/denominator frames a second, as
// H:MM:SS.mmm (hours without a limit), the milliseconds cut down rather than rounded: the time
// shown never lies past the frame's start.
QString frameStartTime(int frame, unsigned numerator, unsigned denominator);

// The picture window's title: the script's file name, the frame shown out of the clip's frame
// count (frames count from 0) and when it starts, as "预览用.AVS - 123/107892 - 0:00:04.104".
QString positionTitle(const QString& name, int frame, int frames, unsigned numerator,
                      unsigned denominator);

// The title while the script fails to open again: its name, and that it has an error.
QString errorTitle(const QString& name);

} // namespace morvane::preview
