#!/usr/bin/env bash
# Runs the monkey on the main window for SECONDS (default 600) in the normal build, building
# tst_soak first when needed, with the real AviSynth+ beside the stand-in when it is built
# (scripts/avisynthplus.sh). Every action goes to standard output, one line each, and so does
# each minute's lowest resident size; the summary line gives the seed, the actions per second and
# the lowest resident size in the second and in the last minute. From ten minutes on, the run
# fails when the last is more than 10 % above the second.
#
#   tests/soak/run.sh 1800                       # half an hour, a seed from the clock
#   MORVANE_SOAK_SEED=42 tests/soak/run.sh 600   # ten minutes of seed 42
#   MORVANE_SOAK_SEED=42 MORVANE_SOAK_ACTIONS=517 tests/soak/run.sh   # replay 517 actions
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
fi
cmake --build "$build" --target tst_soak >&2
if [[ -z "${MORVANE_REAL_AVISYNTH:-}" && -f "${MORVANE_CACHE:-$HOME/.cache/morvane}/avisynthplus/.complete" ]]; then
    MORVANE_REAL_AVISYNTH="$("$root/scripts/avisynthplus.sh")"
    export MORVANE_REAL_AVISYNTH
fi
export QT_QPA_PLATFORM=offscreen
MORVANE_SOAK_SECONDS="${1:-600}" exec "$build/tests/soak/tst_soak" randomUse
