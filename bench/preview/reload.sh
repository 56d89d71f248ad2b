#!/usr/bin/env bash
# The preview's reload benchmark (not a test). In one Xvfb session, for each clip below,
# build/bench/morvane-reload-bench opens the clip in the preview at frame 50, then rewrites the
# script RELOADS times (a comment changed, as typing in the pane changes it), the preview following
# the file. Columns, in ms, medians over RELOADS rounds:
#   reload  from the moment the file has been quiet for the preview's quiet time (0.4 s after the
#           write) until the reloaded frame 50's picture was handed to the window system, by the
#           stamp `paintedat` gives;
#   bare    opening the same script and making frame 50 ready for a window in a bare loop with the
#           preview's own AviSynth code (BareRender), in the same run, taking turns;
#   x bare  reload / bare (goal at most 1.2).
# The clips: the stand-in library at 640x480 and 1920x1080 and, when MORVANE_REAL_AVISYNTH names
# AviSynth+'s library, a YV12 ColorBars with ShowFrameNumber at both sizes.
# Usage: bench/preview/reload.sh [RELOADS]   (20 by default; builds in build/ or MORVANE_BUILD_DIR;
# for the real engine's rows: MORVANE_REAL_AVISYNTH=$(scripts/avisynthplus.sh) bench/preview/reload.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

prepare() {
    cmake --build "$build" -j2 --target morvane-reload-bench >/dev/null
}

if [[ "${1:-}" != "--inner" ]]; then
    export MORVANE_BENCH_RELOADS="${1:-20}"
    about="$MORVANE_BENCH_RELOADS reloads a clip, medians"
    source "$root/bench/preview/outer.sh"
    run_outer
    exit
fi

export QT_QPA_PLATFORM=xcb
preview="$build/bin/morvane-preview"
driver="$build/bench/morvane-reload-bench"
work="$MORVANE_BENCH_WORK"
standin="$(find "$build/tests" -name 'libstandin_avisynth.so' | head -n 1)"

printf '%-24s | %8s %8s %7s\n' clip reload bare "x bare"
for size in "640 480" "1920 1080"; do
    read -r width height <<<"$size"
    script="$work/standin-${width}x$height.avs"
    printf 'frames=1000\nwidth=%s\nheight=%s\nfps=25/1\n' "$width" "$height" >"$script"
    AVISYNTH_LIBRARY="$standin" "$driver" "$preview" "$script" "stand-in ${width}x$height" \
        "$MORVANE_BENCH_RELOADS"
    if [[ -n "${MORVANE_REAL_AVISYNTH:-}" ]]; then
        script="$work/colorbars-${width}x$height.avs"
        printf 'ColorBars(width=%s, height=%s, pixel_type="YV12").ShowFrameNumber()\n' \
            "$width" "$height" >"$script"
        # Only the plug-ins built with the engine load, as in the tests against it.
        mkdir -p "$work/home"
        env -u LD_LIBRARY_PATH HOME="$work/home" AVISYNTH_LIBRARY="$MORVANE_REAL_AVISYNTH" \
            "$driver" "$preview" "$script" "AviSynth+ ${width}x$height" "$MORVANE_BENCH_RELOADS"
    fi
done
[[ -n "${MORVANE_REAL_AVISYNTH:-}" ]] ||
    echo "(no MORVANE_REAL_AVISYNTH: the real engine's rows are left out)"
