#!/usr/bin/env bash
# TextSub and VobSub (LP/VSFilter.dll) against the same clip without them, in one process,
# taking turns (not a test): build/bench/morvane-subtitle-bench, whose head comment says how it
# measures. Prints each round's CPU time per frame with and without the subtitles, and the
# medians' ratio with its goal.
# Usage: bench/plugins/subtitles.sh [--decoded] [FRAMES [ROUNDS]]   (250 and 5 by default; with
# --decoded, 100 and 3 over H.264 clips that ffmpeg makes here and LP/DGDecode.dll decodes, in
# place of the stand-in). Builds in build/ or MORVANE_BUILD_DIR; the engine is the tests'
# AviSynth+ (scripts/avisynthplus.sh), or the library MORVANE_REAL_AVISYNTH names.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
decoded=0
if [[ "${1:-}" == "--decoded" ]]; then
    decoded=1
    shift
fi
library="${MORVANE_REAL_AVISYNTH:-$("$root/scripts/avisynthplus.sh")}"
cmake --build "$build" --target morvane-subtitle-bench lp_VSFilter lp_DGDecode >/dev/null
# The engine autoloads plug-ins from the home folder and LD_LIBRARY_PATH: none but its own here.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
clips=()
if ((decoded)); then
    frames="${1:-100}" rounds="${2:-3}"
    seconds=$(((frames * rounds + 200) / 25 + 1))
    for size in 1920x1080 720x480; do
        ffmpeg -loglevel error -y -f lavfi -i "testsrc2=size=$size:rate=25:duration=$seconds" \
            -c:v libx264 -preset veryfast -pix_fmt yuv420p "$home/$size.mp4"
        clips+=("$home/$size.mp4")
    done
    set -- "$frames" "$rounds"
fi
env -u LD_LIBRARY_PATH HOME="$home" XDG_CACHE_HOME="$home/cache" AVISYNTH_LIBRARY="$library" \
    "$build/bench/morvane-subtitle-bench" "$build/bin/LP" "$@" "${clips[@]}"
