#pragma once

// What the plug-ins' end-to-end tests share: a preview process with the real AviSynth+, the
// plug-ins laid out in the build's LP/ folder, and the generated script's LoadPlugin lines.

#include "tests/support/scriptfolder.h"

#include <QString>

namespace morvane::test {

// Points the preview processes started from now on at the real AviSynth+ named by
// MORVANE_REAL_AVISYNTH, with a home folder of its own inside `scripts` and no LD_LIBRARY_PATH,
// so that the engine autoloads none but its own plug-ins, and with the sound going to a file in
// `scripts`. Returns why not, for QSKIP, when the variable is unset or names no file; empty when
// all is set. Called from initTestCase: the settings last for the test program.
QString useRealEngine(const ScriptFolder& scripts);

// The real AviSynth+ for a host in the test's own process (AvisynthHost): the library that
// MORVANE_REAL_AVISYNTH names, with the home folder set to `home` and no LD_LIBRARY_PATH, so that
// the engine autoloads none but its own plug-ins. Empty when the variable is unset: the test skips.
QString realEngineInProcess(const QString& home);

// The build's LP/ folder, where the plug-ins are laid out (MORVANE_LP_FOLDER).
QString lpFolder();

// The first `count` lines of the generated script's header (core's pluginHeader: the
// LoadPlugin lines and their comments), for a program folder that holds `lp` as its LP/, each
// ending in "\r\n".
QString pluginHeaderLines(int count, const QString& lp = lpFolder());

} // namespace morvane::test
