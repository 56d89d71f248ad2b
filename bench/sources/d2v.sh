#!/usr/bin/env bash
# MPEG2Source's benchmark (not a test): a 720x480 interlaced MPEG-2 program stream, made here with
# ffmpeg and indexed into a .d2v by the tests' own indexer, decoded through AviSynth+ and
# LP/DGDecode.dll against ffmpeg (sequential, CPU per frame) and against libavcodec alone (seeks),
# and a project of over 10 MB opened. The figures come from one run; the program's head comment
# says what each is.
# Usage: MORVANE_REAL_AVISYNTH=$(scripts/avisynthplus.sh) bench/sources/d2v.sh [SECONDS]
#   (60 s of video by default; builds in build/ or MORVANE_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
seconds="${1:-60}"
engine="${MORVANE_REAL_AVISYNTH:?set MORVANE_REAL_AVISYNTH to the library scripts/avisynthplus.sh gives}"

cmake --build "$build" -j2 --target morvane-d2v-bench lp_DGDecode >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/morvane-d2v-bench" "$engine" "$build/bin/LP" "$work" "$seconds"
