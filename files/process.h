#pragma once

#include <QString>

namespace morvane {

// Starts the program, without waiting for it, with exactly one argument whatever it holds. The
// program path is used as it stands. Returns whether the program started; an argument holding a
// NUL character cannot reach the program whole, so it is refused.
bool startProgram(const QString& program, const QString& argument);

// The Windows command line that splits back into exactly [program, argument]. The program is
// quoted when it holds white space (a Windows path cannot hold a quote); the argument is always
// quoted, backslashes doubled where they precede a quote, quotes escaped.
QString windowsCommandLine(const QString& program, const QString& argument);

} // namespace morvane
