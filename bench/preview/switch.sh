#!/usr/bin/env bash
# The preview's source switch benchmark (not a test). In one Xvfb session, for each pair of clips
# below, build/bench/morvane-switch-bench opens the result in the preview and hands it the source's
# text as the main window hands over a generated script's source; then, SWITCHES times, it goes to
# a frame neither clip has made yet and switches to the source there (Tab), steps on once in it,
# and switches back (Tab). Columns, in ms, medians over SWITCHES rounds:
#   to source   from `key Tab` written until the source's frame was handed to the window system,
#               by the stamp `paintedat` gives;
#   bare        one frame's render time of the clip switched to: the same frame of it fetched and
#               made ready for a window in a bare loop with the preview's own AviSynth code
#               (BareRender), in the same run, taking turns;
#   x bare      the switch / bare (goal at most 1.2);
#   to result, bare, x bare   the same for the switch back.
# The pairs: the stand-in library (a source of 720x576 beside a 640x480 result; free frames, and
# frames of 20 ms) and, when MORVANE_REAL_AVISYNTH names AviSynth+'s library, a YV12 ColorBars
# with ShowFrameNumber as the source and the same cropped and resized as the result, at
# 1920x1080 and 640x480.
# Usage: bench/preview/switch.sh [SWITCHES]   (30 by default; builds in build/ or
# MORVANE_BUILD_DIR; for the real engine's rows:
# MORVANE_REAL_AVISYNTH=$(scripts/avisynthplus.sh) bench/preview/switch.sh)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

prepare() {
    cmake --build "$build" -j2 --target morvane-switch-bench >/dev/null
}

if [[ "${1:-}" != "--inner" ]]; then
    export MORVANE_BENCH_SWITCHES="${1:-30}"
    about="$MORVANE_BENCH_SWITCHES switches each way, medians"
    source "$root/bench/preview/outer.sh"
    run_outer
    exit
fi

export QT_QPA_PLATFORM=xcb
preview="$build/bin/morvane-preview"
driver="$build/bench/morvane-switch-bench"
work="$MORVANE_BENCH_WORK"
standin="$(find "$build/tests" -name 'libstandin_avisynth.so' | head -n 1)"
# The sound goes nowhere audible, and costs what a memory output costs.
export MORVANE_PREVIEW_AUDIO="memory:$work/heard.pcm"

printf '%-28s | %8s %8s %7s | %8s %8s %7s\n' clips "to source" bare "x bare" "to result" bare \
    "x bare"
for delay in 0 20; do
    printf 'frames=1000\nwidth=640\nheight=480\nfps=25/1\nframe_delay_ms=%s\n' "$delay" \
        >"$work/result.avs"
    printf 'frames=1000\r\nwidth=720\r\nheight=576\r\nfps=25/1\r\nframe_delay_ms=%s\r\n' "$delay" \
        >"$work/source.avs"
    AVISYNTH_LIBRARY="$standin" "$driver" "$preview" "$work/result.avs" "$work/source.avs" \
        "stand-in, ${delay} ms frames" "$MORVANE_BENCH_SWITCHES"
done
if [[ -n "${MORVANE_REAL_AVISYNTH:-}" ]]; then
    mkdir -p "$work/home"
    for size in "1920 1080 1280 720" "640 480 480 360"; do
        read -r width height small_width small_height <<<"$size"
        printf 'ColorBars(width=%s, height=%s, pixel_type="YV12")\r\nShowFrameNumber()\r\n' \
            "$width" "$height" >"$work/source.avs"
        { cat "$work/source.avs"
          printf 'Crop(16,16,-16,-16)\r\nLanczosResize(%s,%s)\r\n' "$small_width" "$small_height"
        } >"$work/result.avs"
        # Only the plug-ins built with the engine load, as in the tests against it.
        env -u LD_LIBRARY_PATH HOME="$work/home" AVISYNTH_LIBRARY="$MORVANE_REAL_AVISYNTH" \
            "$driver" "$preview" "$work/result.avs" "$work/source.avs" \
            "AviSynth+ ${width}x$height" "$MORVANE_BENCH_SWITCHES"
    done
else
    echo "(no MORVANE_REAL_AVISYNTH: the real engine's rows are left out)"
fi
