#!/usr/bin/env bash
# The preview's playback benchmark (not a test). For 640x480 and 1920x1080 clips at 25 fps of
# the stand-in AviSynth library, in one Xvfb session:
#   - frames shown against frames due by the preview over 20 s of playing (goal >= 0.98);
#   - the preview process's CPU time per frame against a bare program that only paints frames
#     of the same size from memory into a window (goal <= 1.5x, and <= 1.15x at 1920x1080);
#   - the X server's CPU time per frame meanwhile, for the two together: it takes each frame to
#     the screen.
# The two play side by side at the same time, both windows in sight, and are measured over the
# same 20 s: on a shared machine, runs of the one after the other met loads so different that the
# bare program's own time per frame moved from 0.91 to 1.84 ms between runs, and with it the
# ratio. All are measured the same way, from the scheduler's counts in /proc, after 2 s of
# warming up.
# Usage: bench/preview/run.sh [RUNS]   (builds the preview and the stand-in in build/, as
# ./run.sh does, or in MORVANE_BUILD_DIR; an optimised build type is wanted, RelWithDebInfo is
# the default). RUNS (default 1) repeats the measure of each size and ends with the median of
# the ratios.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
seconds=20
warmup=2

# The bare program the preview is compared with.
prepare() {
    g++ -std=c++20 -O2 -fPIC "$root/bench/preview/bareplayer.cpp" -o "$MORVANE_BENCH_WORK/bare" \
        $(pkg-config --cflags --libs Qt6Gui)
}

if [[ "${1:-}" != "--inner" ]]; then
    export MORVANE_BENCH_RUNS="${1:-1}"
    [[ $MORVANE_BENCH_RUNS =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [RUNS]" >&2; exit 2; }
    source "$root/bench/preview/outer.sh"
    run_outer
    exit
fi

export QT_QPA_PLATFORM=xcb
preview="$build/bin/morvane-preview"
work="$MORVANE_BENCH_WORK"
bare="$work/bare"
export AVISYNTH_LIBRARY
AVISYNTH_LIBRARY="$(find "$build/tests" -name 'libstandin_avisynth.so' | head -n 1)"

# CPU time of all of a process's threads so far, in nanoseconds (the scheduler's own count,
# finer than the clock ticks of /proc/PID/stat).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f", sum }'; }

# The Xvfb that xvfb-run started for this run, by its display.
xserver=$(ps -eo pid=,args= | awk -v display="$DISPLAY" '$2 ~ /(^|\/)Xvfb$/ && $3 == display { print $1 }')
[[ -n $xserver ]] || { echo "cannot find the X server of display $DISPLAY" >&2; exit 1; }

# Prints the seconds in CPU_NS_AFTER - CPU_NS_BEFORE.
seconds_between() { awk -v t=$(($2 - $1)) 'BEGIN { print t / 1e9 }'; }

# Prints "SHOWN DUE PREVIEW_CPU_SECONDS BARE_CPU_SECONDS X_CPU_SECONDS" for the preview and
# the bare program playing WIDTHxHEIGHT at the same time.
measure() {
    local script="$work/clip-$1x$2.avs"
    printf 'frames=2000\nwidth=%s\nheight=%s\nfps=25/1\n' "$1" "$2" >"$script"
    coproc PREVIEW { exec "$preview"; }
    local in=${PREVIEW[1]} out=${PREVIEW[0]} pid=$PREVIEW_PID answer
    ask() { echo "$1" >&"$in"; read -r answer <&"$out"; }
    ask "open $script"; [[ $answer == ok ]] || { echo "open failed: $answer" >&2; exit 1; }
    "$bare" "$1" "$2" 25 $((warmup + seconds + 1)) >"$work/bare.out" &
    local bare_pid=$!
    ask play
    sleep "$warmup"
    ask stats; local before=($answer) cpu_before bare_before x_before
    cpu_before=$(cpu_ns "$pid") bare_before=$(cpu_ns "$bare_pid") x_before=$(cpu_ns "$xserver")
    sleep "$seconds"
    ask stats; local after=($answer) cpu_after bare_after x_after
    cpu_after=$(cpu_ns "$pid") bare_after=$(cpu_ns "$bare_pid") x_after=$(cpu_ns "$xserver")
    exec {in}>&-
    wait "$pid" || true
    wait "$bare_pid"
    echo "$((after[0] - before[0])) $((after[1] - before[1]))" \
        "$(seconds_between "$cpu_before" "$cpu_after")" \
        "$(seconds_between "$bare_before" "$bare_after")" \
        "$(seconds_between "$x_before" "$x_after")"
}

printf '%-10s %8s %8s %7s %14s %14s %7s %15s\n' size shown due ratio "preview ms/f" "bare ms/f" \
    "x bare" "X ms/f (both)"
ratios="$work/ratios"
: >"$ratios"
for ((run = 1; run <= MORVANE_BENCH_RUNS; run++)); do
    for size in "640 480" "1920 1080"; do
        read -r shown due preview_cpu bare_cpu x_cpu < <(measure $size)
        frames=$((seconds * 25))
        awk -v size="${size/ /x}" -v shown="$shown" -v due="$due" -v p="$preview_cpu" \
            -v b="$bare_cpu" -v x="$x_cpu" -v f="$frames" 'BEGIN {
                printf "%-10s %8d %8d %7.3f %14.2f %14.2f %7.2f %15.2f\n", size, shown, due,
                    shown / due, 1000 * p / f, 1000 * b / f, (b > 0 ? p / b : 0), 1000 * x / f }' |
            tee -a "$ratios"
    done
done
if ((MORVANE_BENCH_RUNS > 1)); then
    for size in 640x480 1920x1080; do
        awk -v size="$size" '$1 == size { print $7 }' "$ratios" | sort -g |
            awk -v size="$size" '{ r[NR] = $1 } END {
                m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
                printf "median of %d, %s: preview / bare %.2f (%.2f to %.2f)\n", NR, size, m, r[1], r[NR] }'
    done
fi
