#!/usr/bin/env bash
# The layer rule of docs/architecture.md, checked with plain text tools so that it runs before
# anything is built. Of our own files:
#   core        includes nothing of ours above it, nothing of Qt beyond Core, and no file or
#               process I/O;
#   files       core only, and nothing of Qt beyond Core;
#   tunes       nothing of ours, no widgets and no window system;
#   avsapi      nothing but the C++ standard library (our declarations of AviSynth's C
#               interface, below the preview and the plug-ins alike);
#   preview     avsapi, nothing of ui, files or tunes (the main program and the preview process
#               share only preview/protocol.h);
#   ui          every layer below it, but of preview only preview/protocol.h; its widgets
#               (ui/widgets) nothing of the rest of ui;
#   plugins     avsapi and core only, and nothing of Qt beyond Core;
#   tests/X     the layer X it tests, what X itself may include, tests/support and its own
#               helpers; tests/soak drives the whole window as tests/ui does and shares its
#               helpers; tests/preview reaches the preview through the main program's client;
#               tests/fuzz feeds the layers that read files; tests/support is shared by all and
#               needs only core, and the preview's client for the tests that drive the preview;
# and no two of our files include each other, directly or through others.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
status=0
# The first part of every include path of ours.
ourNames='avsapi|core|files|tunes|preview|ui|plugins|tests|bench|assets'
# The folders of our code that exist in this checkout.
ours=()
for folder in avsapi core files tunes preview ui plugins tests bench; do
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

# only LAYER ALLOWED WHY: every include of one of our files in LAYER's sources must name a path
# that ALLOWED matches whole.
only() {
    local layer=$1 allowed=$2 why=$3 hits
    [[ -d $layer ]] || return 0
    hits="$(grep -rnE --include='*.h' --include='*.cpp' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($ourNames)/" "$layer" |
        grep -vE "#[[:space:]]*include[[:space:]]*\"($allowed)\"" || true)"
    if [[ -n $hits ]]; then
        echo "Layer rule broken: $why"
        echo "$hits"
        status=1
    fi
}

# Qt's window system and widgets, which only ui and preview may reach.
gui='QtWidgets|QtGui|QWidget|QApplication|QGuiApplication|QPainter|QImage|QPixmap|QIcon|QColor|QFont|QPalette|QWindow|QScreen|QCursor|QKeyEvent|QMouseEvent'

only core 'core/.*' "core includes a layer above it"
forbid core "$gui" "core reaches beyond Qt Core"
forbid core 'QFile|QDir|QSaveFile|QTemporaryFile|QTemporaryDir|QProcess|QLockFile|QSettings|QStandardPaths|QLibrary|fstream|cstdio|stdio\.h' \
    "core reads or writes files or starts programs"
only files '(core|files)/.*' "files includes ui, tunes or preview"
forbid files "$gui" "files reaches beyond Qt Core"
only tunes 'tunes/.*' "tunes includes another layer"
forbid tunes "$gui" "tunes reaches widgets or the window system"
only avsapi 'avsapi/.*' "avsapi includes another layer"
forbid avsapi 'Q' "avsapi reaches Qt"
only preview '(avsapi|preview)/.*' "preview includes the main program's layers"
only ui '(core|files|tunes|ui)/.*|preview/protocol\.h' \
    "ui includes the preview program's own files, which it shares only preview/protocol.h of"
only ui/widgets '(core|files|tunes|ui/widgets)/.*' "a widget includes the pages or windows above it"
only plugins '(avsapi|core|plugins)/.*' "plugins include a layer above core"
forbid plugins "$gui" "plugins reach beyond Qt Core"

only tests/support '(core|tests/support)/.*|ui/previewclient\.h' \
    "the tests' shared helpers reach past core and the preview's client"
only tests/core '(core|tests/core|tests/support)/.*' "a core test includes another layer"
only tests/files '(core|files|tests/files|tests/support)/.*' "a files test includes another layer"
only tests/tunes '(tunes|tests/tunes|tests/support)/.*' "a tunes test includes another layer"
only tests/plugins '(avsapi|core|plugins|tests/plugins|tests/support)/.*' \
    "a plugins test includes another layer"
only tests/preview '(avsapi|preview|tests/preview|tests/support)/.*|ui/previewclient\.h' \
    "a preview test includes more of the main program than its preview client"
only tests/ui '(core|files|tunes|ui|tests/ui|tests/support)/.*|preview/protocol\.h' \
    "a window test includes the preview program's own files"
only tests/soak '(core|files|tunes|ui|tests/ui|tests/soak|tests/support)/.*|preview/protocol\.h' \
    "the monkey includes the preview program's own files"
only tests/fuzz '(core|files|tunes|tests/fuzz|tests/support)/.*' \
    "a fuzz target includes the windows or the preview"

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
    grep -vE "#[[:space:]]*include[[:space:]]*\"($ourNames)/" |
    grep -vE '\.moc"' || true)"
if [[ -n $relative ]]; then
    echo "Includes not written from the project's root:"
    echo "$relative"
    status=1
fi

((status == 0)) && echo "Layer rule holds."
exit "$status"
