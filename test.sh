#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test offscreen.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "${MORVANE_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j"$(nproc)" "$@"
