#!/usr/bin/env bash
# UnDot (LP/UnDot.dll) against AviSynth+'s own Blur(1.0) on the same 1080p YV12 frames, in one
# process, taking turns (not a test): build/bench/morvane-undot-bench, whose head comment says
# how it measures. Prints each round's time per frame, wall and CPU, and the medians' ratio,
# UnDot's CPU time over Blur's (goal at most 1.0).
# Usage: bench/plugins/undot.sh [FRAMES [ROUNDS]]   (300 and 7 by default). Builds in build/ or
# MORVANE_BUILD_DIR; the engine is the tests' AviSynth+ (scripts/avisynthplus.sh), or the library
# MORVANE_REAL_AVISYNTH names.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
library="${MORVANE_REAL_AVISYNTH:-$("$root/scripts/avisynthplus.sh")}"
cmake --build "$build" --target morvane-undot-bench lp_UnDot >/dev/null
# The engine autoloads plug-ins from the home folder and LD_LIBRARY_PATH: none but its own here.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
env -u LD_LIBRARY_PATH HOME="$home" AVISYNTH_LIBRARY="$library" \
    "$build/bench/morvane-undot-bench" "$build/bin/LP" "$@"
