#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen; then runs the whole suite again
# in a second build with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, and
# fuzzes each fuzz target for a minute (tests/fuzz/run.sh). docs/reliability.md has the details.
# The tests get the real AviSynth+ (built once into ~/.cache/morvane by scripts/avisynthplus.sh)
# as MORVANE_REAL_AVISYNTH, the path of its libavisynth.so.
#
#   MORVANE_SKIP_SANITIZERS=1   skip the sanitizer build and its run (CI never does)
#   MORVANE_SKIP_FUZZ=1         skip fuzzing (CI never does)
#   MORVANE_FUZZ_SECONDS=N      fuzz each target N seconds instead of 60
#   MORVANE_SOAK_SECONDS=N      the monkey (tests/soak) runs N seconds, instead of 60 in the
#                               sanitizer build and 10 in the normal one
#   MORVANE_ASAN_BUILD_DIR, MORVANE_FUZZ_BUILD_DIR   build folders, beside build/ by default
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
# The layer rule first: it needs nothing built and says at once when an include runs uphill.
"$root/scripts/check-layers.sh"
"$root/scripts/check-docs.sh"
"$root/scripts/setup.sh"
MORVANE_REAL_AVISYNTH="$("$root/scripts/avisynthplus.sh")"
export MORVANE_REAL_AVISYNTH
export QT_QPA_PLATFORM=offscreen
(cd "${MORVANE_BUILD_DIR:-$root/build}" && ctest --output-on-failure -j"$(nproc)" "$@")

sanitizer_run() {
    local build="${MORVANE_ASAN_BUILD_DIR:-$root/build-asan}"
    echo "Sanitizer build in $build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON >/dev/null
    cmake --build "$build" -j"$(nproc)"
    # Every process reports into one folder, also those a test starts (the preview process, the
    # copies of a test run as the user nobody), whose own output nobody would read. It lives in
    # /tmp, open to all, so that nobody can read the suppressions and write a report there.
    local logs status=0
    logs="$(mktemp -d)"
    chmod 1777 "$logs"
    install -m 644 "$root/tests/sanitizers/lsan.supp" "$logs/lsan.supp"
    (cd "$build" &&
        ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_exe_name=1:log_path=$logs/report" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_exe_name=1:log_path=$logs/report" \
        LSAN_OPTIONS="suppressions=$logs/lsan.supp:print_suppressions=0" \
        MORVANE_SOAK_SECONDS="${MORVANE_SOAK_SECONDS:-60}" \
        ctest --output-on-failure -j"$(nproc)" "$@") || status=$?
    local report
    for report in "$logs"/report.*; do
        [[ -e $report ]] || continue
        # LeakSanitizer's own tracer can die while it stops a process's threads at exit (a thread
        # ending at that moment); it then reports no finding, only that it could not look. That
        # is shown, but only a report with a finding fails the run.
        if grep -q "LeakSanitizer has encountered a fatal error" "$report" &&
            ! grep -q "^SUMMARY\|ERROR: \(Address\|Leak\|UndefinedBehavior\)Sanitizer\|runtime error" "$report"; then
            echo "Sanitizer could not check one process (${report##*/}), no finding:"
            cat "$report"
            continue
        fi
        echo "Sanitizer report ${report##*/}:"
        cat "$report"
        status=1
    done
    rm -rf "$logs"
    return "$status"
}

if [[ "${MORVANE_SKIP_SANITIZERS:-0}" != 1 ]]; then
    sanitizer_run "$@"
fi
if [[ "${MORVANE_SKIP_FUZZ:-0}" != 1 ]]; then
    "$root/tests/fuzz/run.sh" "${MORVANE_FUZZ_SECONDS:-60}"
fi
