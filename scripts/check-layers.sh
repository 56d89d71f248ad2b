#!/usr/bin/env bash
# The layer rule, checked with plain text tools so that it runs before anything is built:
#   core    includes nothing of ours above it;
#   files   includes nothing of ui, tunes or preview;
#   tunes   uses no widgets and no window system, and nothing of ui, files or preview;
#   preview includes nothing of ui (the main program and the preview process share only
#           preview/protocol.h, which the ui includes);
# and no two of our files include each other, directly or through others.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
# The folders of our code that exist in this checkout.
ours=()
for folder in core files tunes preview ui tests bench; do
    [[ -d $folder ]] && ours+=("$folder")
done

# forbid LAYER REGEX WHY: every include line in LAYER's sources that matches REGEX is a breach.
forbid() {
    local layer=$1 pattern=$2 why=$3 hits
    [[ -d $layer ]] || return 0
    hits="$(grep -rnE --include='*.h' --include='*.cpp' "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($pattern)" "$layer" || true)"
    if [[ -n $hits ]]; then
        echo "Layer rule broken: $why"
        echo "$hits"
        status=1
    fi
}

forbid core 'files/|ui/|tunes/|preview/' "core includes a layer above it"
forbid files 'ui/|tunes/|preview/' "files includes ui, tunes or preview"
forbid tunes 'ui/|files/|preview/|QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QPainter|QImage|QPixmap' \
    "tunes reaches widgets, the window system or another layer"
forbid preview 'ui/|files/|tunes/' "preview includes the main program's layers"

# Every include of ours, as "includer included" pairs, for tsort to find loops in. Includes are
# written from the project's root, so the included name is the file's path.
pairs="$(grep -rnoE --include='*.h' --include='*.cpp' \
    '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "${ours[@]}" |
    sed -E 's/^([^:]+):[0-9]+:.*"([^"]+)".*/\1 \2/')"
# A file including itself is no loop for tsort; report it here.
self="$(awk '$1 == $2' <<<"$pairs")"
if [[ -n $self ]]; then
    echo "A file includes itself:"
    echo "$self"
    status=1
fi
if ! loops="$(awk '$1 != $2' <<<"$pairs" | tsort 2>&1 >/dev/null)" || [[ -n $loops ]]; then
    echo "Files include each other in a loop:"
    echo "$loops"
    status=1
fi

# Includes of our own files are written from the project's root.
relative="$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    "${ours[@]}" |
    grep -vE '#[[:space:]]*include[[:space:]]*"(core|files|tunes|preview|ui|tests|bench|assets)/' |
    grep -vE '\.moc"' || true)"
if [[ -n $relative ]]; then
    echo "Includes not written from the project's root:"
    echo "$relative"
    status=1
fi

((status == 0)) && echo "Layer rule holds."
exit "$status"
