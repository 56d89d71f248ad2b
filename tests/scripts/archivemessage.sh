#!/usr/bin/env bash
# Without the AviSynth+ source archive, scripts/avisynthplus.sh must stop and say in one line
# which source the tests build and where to put it. Run with an empty cache, so that it looks.
set -uo pipefail
root="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
message="$(MORVANE_CACHE="$dir/cache" MORVANE_THIRD_PARTY="$dir/none" \
    "$root/scripts/avisynthplus.sh" 2>&1 >/dev/null)"
status=$?
fail() {
    echo "$1"
    echo "message: $message"
    exit 1
}
((status != 0)) || fail "the script went on without the archive"
(($(wc -l <<<"$message") == 1)) || fail "not one line"
for wanted in "AviSynth+ source archive not found" 1ffeb08c726b2af5448225ad27686248e68f2645 \
    avisynthplus-1ffeb08.tar.xz "$dir/none/avisynthplus-1ffeb08.tar.xz" \
    "../shared/third_party/" MORVANE_THIRD_PARTY; do
    [[ $message == *"$wanted"* ]] || fail "missing: $wanted"
done
echo "ok: $message"
