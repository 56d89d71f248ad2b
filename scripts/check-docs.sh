#!/usr/bin/env bash
# Every environment variable the programs read is documented in the README: a variable that only
# the code knows of is a setting nobody can find.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
variables="$(grep -rhoE --include='*.cpp' --include='*.h' \
    '(qEnvironmentVariable(IsSet|IsEmpty)?|qgetenv|getenv)\("[A-Za-z0-9_]+"' core files tunes ui preview |
    sed -E 's/.*"([A-Za-z0-9_]+)"/\1/' | sort -u)"
for variable in $variables; do
    if ! grep -q "\`$variable\`" README.md; then
        echo "README.md does not document the environment variable $variable"
        status=1
    fi
done
((status == 0)) && echo "Every environment variable is documented."
exit "$status"
