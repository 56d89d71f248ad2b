#pragma once

#include <QString>
#include <optional>

namespace morvane {

// The parts of the form a generated script's lines 8 to 22 come from, one a line, in order.
enum class ScriptLineSource {
    Source,
    ColourSpace,
    Crop,
    Resize,
    TextSubtitle1,
    TextSubtitle2,
    TextSubtitle3,
    ImageSubtitle,
    Borders,
    Sharpen,
    Denoise,
    Tweak,
    Trim,
    Levels,
    Flip,
};

// Where a line came from, as the form names it: the group's caption and, where the group has
// several, the control's (a row's label, a switch's caption); empty when the group is the control.
struct LineOrigin
{
    ScriptLineSource source;
    QString group;
    QString control;
};

// The origin of line `line` (counted from 1) of the script `current`, when it is still the line
// that generating wrote there: `generated` has the generated script's 22 lines (no piece of it
// brought line breaks of its own), `current` has as many, and the two lines are the same text.
// None for the fixed lines 1 to 7, for a line edited since, and when lines were added or taken
// away, which moves every line below out of its place.
std::optional<LineOrigin> generatedLineOrigin(const QString& generated, const QString& current,
                                              int line);

} // namespace morvane
