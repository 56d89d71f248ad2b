#!/usr/bin/env bash
# Start-up benchmark: Morvane from start to its window shown and closed again, against a bare Qt
# Widgets window with the same controls, texts and fonts, both built and run here in one session.
# Usage: bench/startup/run.sh [RUNS]   (needs ./run.sh or ./test.sh to have built build/ first)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-20}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

command -v /usr/bin/time >/dev/null || apt-get install -y -q time >/dev/null
g++ -std=c++20 -O2 -fPIC "$root/bench/startup/bare.cpp" -o "$work/bare" \
    $(pkg-config --cflags --libs Qt6Widgets)

measure() { # prints "seconds peak-KiB" for one run
    /usr/bin/time -f "%e %M" -o "$work/t" "$@" >/dev/null 2>&1
    cat "$work/t"
}

export MORVANE_QUIT_WHEN_SHOWN=1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    for i in $(seq '"$runs"'); do
        '"$(declare -f measure)"'
        work='"$work"'
        echo "morvane $(measure '"$root"'/build/bin/morvane)"
        echo "bare $(measure '"$work"'/bare)"
    done' > "$work/results"

python3 - "$work/results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def median(name, col):
    return statistics.median(float(r[col]) for r in rows if r[0] == name)
m_t, b_t = median("morvane", 1), median("bare", 1)
m_m, b_m = median("morvane", 2), median("bare", 2)
print(f"runs each: {sum(r[0] == 'bare' for r in rows)}")
print(f"wall time   morvane {m_t*1000:.0f} ms   bare {b_t*1000:.0f} ms   ratio {m_t/b_t:.2f}")
print(f"peak memory morvane {m_m/1024:.1f} MiB  bare {b_m/1024:.1f} MiB  ratio {m_m/b_m:.2f}")
PY
