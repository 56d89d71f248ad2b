#!/usr/bin/env bash
# TextSub and VobSub (LP/VSFilter.dll) against the same clip without them, in one process,
# taking turns (not a test): build/bench/morvane-subtitle-bench, whose head comment says how it
# measures. Prints each round's CPU time per frame with and without the subtitles, and the
# medians' ratio with its goal.
# Usage: bench/plugins/subtitles.sh [FRAMES [ROUNDS]]   (250 and 5 by default). Builds in build/
# or MORVANE_BUILD_DIR; the engine is the tests' AviSynth+ (scripts/avisynthplus.sh), or the
# library MORVANE_REAL_AVISYNTH names.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
library="${MORVANE_REAL_AVISYNTH:-$("$root/scripts/avisynthplus.sh")}"
cmake --build "$build" --target morvane-subtitle-bench lp_VSFilter >/dev/null
# The engine autoloads plug-ins from the home folder and LD_LIBRARY_PATH: none but its own here.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
env -u LD_LIBRARY_PATH HOME="$home" AVISYNTH_LIBRARY="$library" \
    "$build/bench/morvane-subtitle-bench" "$build/bin/LP" "$@"
