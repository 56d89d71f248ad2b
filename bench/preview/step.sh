#!/usr/bin/env bash
# The preview's step and scrub benchmark (not a test). In one Xvfb session, for each clip below,
# build/bench/morvane-step-bench drives the preview through its protocol and, in the same run,
# times the engine alone in a bare loop (the same library, the same script, opened by the same
# code, each frame fetched and converted to the window's pixels), taking turns with the preview.
# Columns, in ms, medians over STEPS steps and BURSTS bursts:
#   ping    a command that does nothing (`frame`), there and back: the protocol's own cost;
#   step    from `key Right` sent to the picture window until the preview handed the next
#           frame's picture to the window system, by the stamp `paintedat` gives (the preview and
#           this driver read the same monotonic clock);
#   polled  from the same until a `paintedat` asked here showed it: the step plus at least one
#           more trip through the protocol;
#   its ok  from the same until the key's answer, which comes once the step's work is done;
#   bare    fetching and converting the same frame in the bare loop; x bare: step / bare
#           (goal at most 1.2);
#   painter the same, converted into a window of nothing else and handed to the window system
#           (not a goal's yardstick: what painting through X costs here); x pntr: step / painter;
#   shown   the same, until the X server had taken the picture in (a round trip after it);
#   scrub   from a burst of 40 `slide` moves written at once, right after a question as a step's
#           key is, until the last one's picture was handed over, by its stamp; the burst ends a
#           drag whose earlier moves, a burst of their own, were painted 15 ms before, as a
#           step's frame before the next key;
#   bare    fetching and converting that frame; x bare: scrub / bare (goal at most 1.5);
#   painter, x pntr, shown  as for steps;
#   first   the same for that earlier burst, the drag's first, after the preview rested through
#           the last drag's watch below (not a goal's yardstick: a first move after a pause);
#           x bare: first / its frame's bare;
#   stale   `painted` answers naming another frame in the 0.3 s (or four frame times) after the
#           last was painted, over all drags (goal none);
#   other   bursts in which a frame asked for before the last was painted first.
# The clips: the stand-in library as it is (its frames cost next to nothing, so the preview's
# own overhead shows whole), the stand-in taking 20 ms over each frame (frame_delay_ms, as a
# heavy filter chain does), and, when MORVANE_REAL_AVISYNTH names AviSynth+'s library, a YV12
# ColorBars with ShowFrameNumber (drawn anew for every frame, then converted to RGB32 by the
# engine), each at 640x480 and 1920x1080.
# Usage: bench/preview/step.sh [STEPS [BURSTS]]   (100 and 30 by default; builds in build/ or
# MORVANE_BUILD_DIR, as run.sh does; for the real engine's rows:
# MORVANE_REAL_AVISYNTH=$(scripts/avisynthplus.sh) bench/preview/step.sh; MORVANE_BENCH_ONLY=REGEX
# keeps the clips whose label matches, as MORVANE_BENCH_ONLY='stand-in 640x480 \+0')
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

prepare() {
    cmake --build "$build" -j2 --target morvane-step-bench >/dev/null
}

if [[ "${1:-}" != "--inner" ]]; then
    export MORVANE_BENCH_STEPS="${1:-100}" MORVANE_BENCH_BURSTS="${2:-30}"
    about="$MORVANE_BENCH_STEPS steps and $MORVANE_BENCH_BURSTS scrubs a clip, medians"
    source "$root/bench/preview/outer.sh"
    run_outer
    exit
fi

export QT_QPA_PLATFORM=xcb
preview="$build/bin/morvane-preview"
driver="$build/bench/morvane-step-bench"
work="$MORVANE_BENCH_WORK"
standin="$(find "$build/tests" -name 'libstandin_avisynth.so' | head -n 1)"

# run LIBRARY SCRIPT LABEL [ENV OPTIONS]: one clip's line.
run() {
    local library=$1 script=$2 label=$3
    shift 3
    [[ -z "${MORVANE_BENCH_ONLY:-}" || $label =~ $MORVANE_BENCH_ONLY ]] || return 0
    env "$@" AVISYNTH_LIBRARY="$library" "$driver" "$preview" "$script" "$label" \
        "$MORVANE_BENCH_STEPS" "$MORVANE_BENCH_BURSTS"
}

printf '%-24s %5s | %7s %7s %7s %7s %6s %7s %6s %7s | %7s %7s %6s %7s %6s %7s %7s %6s %5s %5s\n' \
    clip ping "step" "polled" "its ok" "bare" "x bare" "painter" "x pntr" "shown" "scrub" "bare" \
    "x bare" "painter" "x pntr" "shown" "first" "x bare" stale "other"
for size in "640 480" "1920 1080"; do
    read -r width height <<<"$size"
    for delay in 0 20; do
        script="$work/standin-${width}x$height-$delay.avs"
        printf 'frames=100000\nwidth=%s\nheight=%s\nfps=25/1\nframe_delay_ms=%s\n' \
            "$width" "$height" "$delay" >"$script"
        run "$standin" "$script" "stand-in ${width}x$height +${delay}ms"
    done
    if [[ -n "${MORVANE_REAL_AVISYNTH:-}" ]]; then
        script="$work/colorbars-${width}x$height.avs"
        printf 'ColorBars(width=%s, height=%s, pixel_type="YV12").ShowFrameNumber()\n' \
            "$width" "$height" >"$script"
        # Only the plug-ins built with the engine load, as in the tests against it.
        mkdir -p "$work/home"
        run "$MORVANE_REAL_AVISYNTH" "$script" "AviSynth+ ${width}x$height" \
            -u LD_LIBRARY_PATH HOME="$work/home"
    fi
done
[[ -n "${MORVANE_REAL_AVISYNTH:-}" ]] ||
    echo "(no MORVANE_REAL_AVISYNTH: the real engine's rows are left out)"
