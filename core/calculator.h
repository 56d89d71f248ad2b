#pragma once

#include <QString>

namespace morvane {

// The calculator's input boxes as the user left them.
struct CalculatorInputs
{
    QString startHours;
    QString startMinutes;
    QString startSeconds;
    QString endHours;
    QString endMinutes;
    QString endSeconds;
    QString frameRate;
};

// The texts a calculation writes, in the order it writes them.
struct CalculatorResults
{
    QString startTotalSeconds;
    QString startFrames;
    QString endTotalSeconds;
    QString endFrames;
    QString trim;
};

CalculatorResults calculate(const CalculatorInputs& inputs);

// What "清空所有计算" writes back: "0" in the six time boxes, "23.976" as the frame rate.
CalculatorInputs resetInputs();
// ...and empty results.
inline CalculatorResults resetResults()
{
    return {};
}

} // namespace morvane
