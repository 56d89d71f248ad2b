#!/usr/bin/env bash
# The source plug-in's benchmark (not a test): a 1080p H.264 clip, made here with ffmpeg, decoded
# through AviSynth+ and LP/DGDecode.dll against ffmpeg (sequential, CPU per frame) and against
# FFMS2 alone (100 frames at random, median per frame). The figures come from one run; the
# program's head comment says what each is.
# Usage: MORVANE_REAL_AVISYNTH=$(scripts/avisynthplus.sh) bench/sources/run.sh [SECONDS]
#   (20 s of video by default; builds in build/ or MORVANE_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
seconds="${1:-20}"
engine="${MORVANE_REAL_AVISYNTH:?set MORVANE_REAL_AVISYNTH to the library scripts/avisynthplus.sh gives}"

cmake --build "$build" -j2 --target morvane-source-bench lp_DGDecode >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The index goes to this run's own cache: the first open makes it, as a first mount does.
export XDG_CACHE_HOME="$work/cache"
clip="$work/1080p.mp4"
echo "Making $seconds s of 1920x1080 H.264 at 25 fps..."
ffmpeg -v error -f lavfi -i "testsrc2=s=1920x1080:r=25:d=$seconds" -c:v libx264 -preset fast \
    -pix_fmt yuv420p -g 50 "$clip"
"$build/bench/morvane-source-bench" "$engine" "$build/bin/LP" "$clip"
