#!/usr/bin/env bash
# The preview's sound-and-pictures benchmark (not a test): a 1920x1080 clip of the stand-in
# AviSynth library at 25 fps with 48 kHz stereo 16-bit sound, played for 20 s under Xvfb with the
# sound going to the memory output (MORVANE_PREVIEW_AUDIO=memory:FILE), which consumes it at
# real-time pace. Prints:
#   - frames shown against frames due over the 20 s, after 2 s of warming up (goal >= 0.98);
#   - the drift at the end between the picture clock (the frame on screen) and the sound clock
#     (sample frames consumed, in frames), goal at most one frame;
#   - the sound clock against the wall clock over the 20 s, as a check that the output kept pace.
# Usage: bench/preview/audio.sh   (builds in build/ or MORVANE_BUILD_DIR, as run.sh does)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"
seconds=20
warmup=2
rate=48000

if [[ "${1:-}" != "--inner" ]]; then
    source "$root/bench/preview/outer.sh"
    run_outer
    exit
fi

export QT_QPA_PLATFORM=xcb
preview="$build/bin/morvane-preview"
work="$MORVANE_BENCH_WORK"
export AVISYNTH_LIBRARY MORVANE_PREVIEW_AUDIO="memory:$work/sound.raw"
AVISYNTH_LIBRARY="$(find "$build/tests" -name 'libstandin_avisynth.so' | head -n 1)"

script="$work/clip.avs"
printf 'frames=2000\nwidth=1920\nheight=1080\nfps=25/1\naudio=%s/2/s16\n' "$rate" >"$script"
coproc PREVIEW { exec "$preview"; }
in=${PREVIEW[1]} out=${PREVIEW[0]} pid=$PREVIEW_PID answer=""
ask() { echo "$1" >&"$in"; read -r answer <&"$out"; }
ask "open $script"; [[ $answer == ok ]] || { echo "open failed: $answer" >&2; exit 1; }
ask play
sleep "$warmup"
ask stats; before=($answer)
ask audio; sound_before=($answer)
start_ns=$(date +%s%N)
sleep "$seconds"
ask stats; after=($answer)
ask audio; sound_after=($answer)
end_ns=$(date +%s%N)
ask frame; frame=$answer
exec {in}>&-
wait "$pid" || true
[[ ${sound_after[0]} =~ ^[0-9]+$ ]] || { echo "no sound: ${sound_after[*]}" >&2; exit 1; }

awk -v shown=$((after[0] - before[0])) -v due=$((after[1] - before[1])) -v frame="$frame" \
    -v s0="${sound_before[0]}" -v s1="${sound_after[0]}" -v rate="$rate" \
    -v wall=$(((end_ns - start_ns) / 1000)) 'BEGIN {
        sound_frame = s1 * 25 / rate
        printf "%-10s %8s %8s %7s %14s %16s\n", "size", "shown", "due", "ratio",
            "drift (frames)", "sound / wall"
        printf "%-10s %8d %8d %7.3f %14.2f %16.4f\n", "1920x1080", shown, due, shown / due,
            frame - sound_frame, ((s1 - s0) / rate) / (wall / 1e6) }'
