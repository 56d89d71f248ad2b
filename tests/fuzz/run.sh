#!/usr/bin/env bash
# Fuzzes every target for SECONDS_PER_TARGET seconds (default 60), two targets at a time, in the
# libFuzzer build (clang) in build-fuzz/. Each run starts from the seed corpus in
# tests/fuzz/corpus/<target>/ and from what earlier runs in the same build folder found, so long
# runs add up. Exits non-zero when any target crashed, hung, leaked or broke a property; the input
# that did it is in build-fuzz/fuzzing/<target>/findings/.
#
#   tests/fuzz/run.sh            # a minute each, as CI does
#   tests/fuzz/run.sh 3600       # an hour each
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-60}"
build="${MORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${MORVANE_FUZZ_JOBS:-2}"
targets=(fuzz_iconextract fuzz_settings fuzz_numbers fuzz_script fuzz_encodedscript fuzz_midifile
    fuzz_textsubtitles fuzz_vobsubindex fuzz_d2vproject)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVANE_FUZZ=ON >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

work="$build/fuzzing"
fuzz_one() {
    local target="$1" dir="$work/$1"
    mkdir -p "$dir/corpus" "$dir/findings"
    rm -f "$dir/status"
    # New inputs go to the first folder, so the seed corpus in the repository stays as it is.
    local status=0
    "$build/tests/fuzz/$target" "$dir/corpus" "$root/tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$dir/findings/" >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time"
running=0
for target in "${targets[@]}"; do
    if ((running >= jobs)); then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_one "$target" &
    running=$((running + 1))
done
wait

failed=0
for target in "${targets[@]}"; do
    dir="$work/$target"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
    status=$(cat "$dir/status" 2>/dev/null || echo "?")
    if [[ "$status" == 0 ]]; then
        printf '%-18s ok      %12s executions\n' "$target" "${runs:-?}"
    else
        failed=1
        printf '%-18s FAILED  %12s executions (exit %s), log: %s\n' "$target" "${runs:-?}" \
            "$status" "$dir/log"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*property broken|artifact_prefix|Test unit written)' \
            "$dir/log" | head -20 || true
    fi
done
exit "$failed"
