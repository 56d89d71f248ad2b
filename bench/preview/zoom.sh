#!/usr/bin/env bash
# The preview's zoom benchmark (not a test). In one Xvfb session, for each clip below,
# build/bench/morvane-zoom-bench stands the preview on frame 50 and goes ROUNDS times through the
# zooms by their keys: 2:1, 4:1, 1:2, fit, 1:1 (each from the one before). Columns, in ms,
# medians over the rounds:
#   key     from `key` written until the picture at the new zoom was handed to the window
#           system, by the preview's own stamp (`paintedat`): the pipe, the other process's
#           wake-up and the protocol included;
#   zoom    from the key reaching the picture window (the stamp `zoom` gives) until then: the
#           repaint itself;
#   bare    a bare painter (a window of the same size, nothing else in it) painting the same
#           frame at the same place and size with a plain QPainter and handing it over, in the
#           same run, taking turns;
#   x bare  zoom / bare (goal at most 1.2).
# The machine's load shows in `key` most: the preview is another process to be woken.
# Usage: bench/preview/zoom.sh [ROUNDS]   (20 by default; builds in build/ or MORVANE_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

prepare() {
    cmake --build "$build" -j2 --target morvane-zoom-bench >/dev/null
}

if [[ "${1:-}" != "--inner" ]]; then
    export MORVANE_BENCH_ROUNDS="${1:-20}"
    about="$MORVANE_BENCH_ROUNDS rounds through the zooms, medians"
    source "$root/bench/preview/outer.sh"
    run_outer
    exit
fi

export QT_QPA_PLATFORM=xcb
preview="$build/bin/morvane-preview"
driver="$build/bench/morvane-zoom-bench"
work="$MORVANE_BENCH_WORK"
standin="$(find "$build/tests" -name 'libstandin_avisynth.so' | head -n 1)"

printf '%-29s | %8s %8s %8s %7s\n' "clip and zoom" key zoom bare "x bare"
for size in "640 480" "1920 1080"; do
    read -r width height <<<"$size"
    script="$work/standin-${width}x$height.avs"
    printf 'frames=100\nwidth=%s\nheight=%s\nfps=25/1\n' "$width" "$height" >"$script"
    AVISYNTH_LIBRARY="$standin" "$driver" "$preview" "$script" "stand-in ${width}x$height" \
        "$width" "$height" "$MORVANE_BENCH_ROUNDS"
done
