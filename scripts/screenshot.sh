#!/usr/bin/env bash
# Starts the built program in a virtual X display and saves screenshots of its pages.
# Usage: scripts/screenshot.sh OUTPUT_PREFIX [PAGES...]  (pages are tab indexes, default 0)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$1"; shift
pages=("${@:-0}")
export MORVANE_SCREENSHOT_PREFIX="$prefix"
xvfb-run -a -s "-screen 0 1024x700x24" bash -c '
    "'"$root"'/build/bin/morvane" &
    pid=$!
    sleep 2
    for page in '"${pages[*]}"'; do
        xdotool search --name Morvane windowactivate --sync >/dev/null 2>&1 || true
        import -window root "${MORVANE_SCREENSHOT_PREFIX}-${page}.png"
    done
    kill $pid
'
