#pragma once

#include <QString>

namespace morvane::preview {

// The line of `path` that an AviSynth error message points at, as "(PATH, line N)" or
// "(PATH, line N, column M)" on a line of its own says, the message's lines joined by " / " or
// not; -1 when it names no line, or a line of another file (a
// script the preview file imports).
int errorLineOf(const QString& message, const QString& path);

} // namespace morvane::preview
