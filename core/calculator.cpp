#include "core/calculator.h"

#include "core/numbers.h"

namespace morvane {
namespace {

struct TimeResult
{
    QString totalSeconds;
    QString frames;
};

// The frames come from the total seconds as written, not from the exact sum: what the user
// sees in the seconds box is what the frame count is based on.
TimeResult convertTime(const QString& hours, const QString& minutes, const QString& seconds,
                       double frameRate)
{
    const double hourSeconds = textToNumber(hours) * 3600;
    const double minuteSeconds = textToNumber(minutes) * 60;
    const double total = (hourSeconds + minuteSeconds) + textToNumber(seconds);
    TimeResult result;
    result.totalSeconds = numberToText(total);
    result.frames = numberToText(roundToWhole(textToNumber(result.totalSeconds) * frameRate));
    return result;
}

} // namespace

CalculatorResults calculate(const CalculatorInputs& inputs)
{
    const double frameRate = textToNumber(inputs.frameRate);
    const TimeResult start =
        convertTime(inputs.startHours, inputs.startMinutes, inputs.startSeconds, frameRate);
    const TimeResult end =
        convertTime(inputs.endHours, inputs.endMinutes, inputs.endSeconds, frameRate);
    CalculatorResults results;
    results.startTotalSeconds = start.totalSeconds;
    results.startFrames = start.frames;
    results.endTotalSeconds = end.totalSeconds;
    results.endFrames = end.frames;
    results.trim = u"Trim(" + start.frames + u',' + end.frames + u')';
    return results;
}

CalculatorInputs resetInputs()
{
    const QString zero = QStringLiteral("0");
    return {zero, zero, zero, zero, zero, zero, QStringLiteral("23.976")};
}

} // namespace morvane
