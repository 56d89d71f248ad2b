#!/usr/bin/env bash
# Installs what is missing, builds, and starts Morvane.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
exec "${MORVANE_BUILD_DIR:-$root/build}/bin/morvane" "$@"
