# Shared by the preview benchmarks, sourced after they set root, build and `about` (what one run
# measures, for the first line printed), or seconds and warmup for a playing benchmark: with
# no argument, builds the preview and the stand-in library, makes a work folder (in
# MORVANE_BENCH_WORK) and runs the calling script again with --inner inside an Xvfb of its own.
# Its `prepare` function, if any, runs just before that, to add to the work folder.

run_outer() {
    command -v xvfb-run >/dev/null || { echo "needs xvfb-run (Debian package xvfb)" >&2; exit 1; }
    [[ -f "$build/CMakeCache.txt" ]] ||
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j2 --target morvane-preview standin_avisynth >/dev/null
    MORVANE_BENCH_WORK="$(mktemp -d)"
    export MORVANE_BENCH_WORK
    trap 'rm -rf "$MORVANE_BENCH_WORK"' EXIT
    if declare -F prepare >/dev/null; then
        prepare
    fi
    echo "build: $(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" | cut -d= -f2)," \
        "${about:-$seconds s of playing, after $warmup s}"
    # Wide enough for two 1920x1080 windows side by side: the step benchmark's bare painter sits
    # beside the preview rather than under it.
    xvfb-run -a -s "-screen 0 3840x2160x24" "$0" --inner
}
