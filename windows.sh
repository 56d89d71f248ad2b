#!/usr/bin/env bash
# The Windows build, made on Debian: cross-builds Morvane, its preview process and its tests with
# a Qt built for mingw-w64 (windows/build-qt.sh, 40 to 90 minutes the first time), and AviSynth.dll
# for the tests (windows/build-avisynth.sh, once), lays out the program folder that runs on a
# Windows machine without Qt installed, zips it, drives its built-in preview with that DLL beside
# it, and runs the test suite under wine. Not part of CI. Needs root (apt).
#
#   ./windows.sh                 build, package, test
#   ./windows.sh -R tst_script   arguments after the first go to ctest
set -euo pipefail

root="$(cd "$(dirname "$0")" && pwd)"
cache="${MORVANE_CACHE:-$HOME/.cache/morvane}"
qt="$cache/qt6-mingw"
build="${MORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}"
package="$build/Morvane"
jobs="${MORVANE_JOBS:-2}"
triplet=x86_64-w64-mingw32
wine64=/usr/lib/wine/wine64

export WINEPREFIX="$cache/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko download dialogs: nothing here needs them, and there is no network.
export WINEDLLOVERRIDES="mscoree,mshtml="

now() { date +%s; }
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
windows_path() { local p="$1"; echo "Z:${p//\//\\}"; }

build_program() {
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/windows/mingw-toolchain.cmake" \
        -DCMAKE_PREFIX_PATH="$qt" -DQT_HOST_PATH=/usr \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$root/windows/wine-test.sh" >/dev/null
    # Keep going past a failing target, so that the rest is still built and tested.
    nice -n 19 cmake --build "$build" --parallel "$jobs" -- -k 0
}

# The posix thread variant's runtime DLLs, which every program built here needs.
runtime_dll() {
    local name=$1 dir
    for dir in "/usr/lib/gcc/$triplet/12-posix" "/usr/$triplet/lib"; do
        [[ -f "$dir/$name" ]] && { echo "$dir/$name"; return; }
    done
    local found
    found="$("$triplet-g++-posix" -print-file-name="$name")"
    [[ -f "$found" ]] || { echo "missing $name" >&2; return 1; }
    echo "$found"
}

# There is no windeployqt for a cross build: the folder is laid out by hand.
lay_out_package() {
    rm -rf "$package"
    mkdir -p "$package/platforms" "$package/imageformats"
    cp "$build/bin/morvane.exe" "$build/bin/morvane-preview.exe" "$package/"
    # The program expects these beside itself and never creates them.
    mkdir -p "$package/临时文件" "$package/LP" "$package/MediaInfo"
    local module
    # The preview process plays sound through Qt Multimedia, which needs Qt Network.
    for module in Core Gui Widgets Network Multimedia; do
        cp "$qt/bin/Qt6$module.dll" "$package/"
    done
    cp "$qt/plugins/platforms/qwindows.dll" "$package/platforms/"
    local format
    for format in qico qgif qjpeg; do
        cp "$qt/plugins/imageformats/$format.dll" "$package/imageformats/"
    done
    local folder
    for folder in styles multimedia; do
        if compgen -G "$qt/plugins/$folder/*.dll" >/dev/null; then
            mkdir -p "$package/$folder"
            cp "$qt/plugins/$folder"/*.dll "$package/$folder/"
        fi
    done
    # Qt's own texts in Chinese, as the build laid them out from Debian's qt6-translations-l10n.
    mkdir -p "$package/translations"
    cp "$build/bin/translations/qtbase_zh_CN.qm" "$package/translations/"
    local dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        cp "$(runtime_dll "$dll")" "$package/"
    done
}

# Python's zipfile marks the Chinese folder name as UTF-8 (flag bit 11), which Windows reads;
# Info-ZIP's zip leaves the flag off, and Explorer would show the name garbled.
zip_package() {
    rm -f "$build/Morvane-windows.zip"
    (cd "$build" && python3 -m zipfile -c Morvane-windows.zip Morvane/)
}

# Wine's Windows is as Chinese as the Unix locale it runs in (ANSI code page 936, as the users
# have); that locale must exist here, or wine cannot name files with Chinese characters at all.
make_chinese_locale() {
    locale -a | grep -qix 'zh_CN.utf-?8' || localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

start_wine() {
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        mkdir -p "$WINEPREFIX"
        "$wine64" wineboot --init >/dev/null 2>&1
        wineserver -w
    fi
    keep_wineserver
}

# Persistent: one wine server for all tests, not one started per test. One that still runs (from
# an earlier run, or stopping) is as good.
keep_wineserver() {
    wineserver -p 2>/dev/null || true
}

# The first display number nobody uses, as xvfb-run -a picks it.
free_display() {
    local n=99
    while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
    echo "$n"
}

# The size ("802x559") of a shown top-level window of morvane.exe that is large enough to be the
# main window; nothing while there is none. Wine also makes a window of 954 x 743 that it never
# maps, listed before or after the main one.
main_window_size() {
    local id size
    while read -r id size; do
        if xwininfo -display "$1" -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$size"
            return
        fi
    done < <(xwininfo -display "$1" -root -tree 2>/dev/null | awk '
        /\("morvane\.exe" "morvane\.exe"\)/ && match($0, /\)  [0-9]+x[0-9]+/) {
            size = substr($0, RSTART + 3, RLENGTH - 3)
            split(size, side, "x")
            if (side[1] >= 400 && side[2] >= 300) print $1, size
        }')
}

# The laid-out folder alone, on a display of its own: morvane.exe must show its main window
# within 30 s. A screenshot of the display goes to build-windows/morvane-windows.png.
smoke_test_package() {
    local display xvfb program size="" tries
    display=":$(free_display)"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for ((tries = 0; tries < 50; tries++)); do
        xdpyinfo -display "$display" >/dev/null 2>&1 && break
        sleep 0.2
    done
    # Under wine 8.0, Qt's native font engine draws no text in line edits (labels, buttons and
    # the script pane are fine): the screenshot uses Qt's FreeType engine, so that it shows what
    # the boxes hold. Real Windows keeps the native engine.
    env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM -u WINEQT_PLUGIN_PATH \
        WINEQT_QPA_PLATFORM=windows:fontengine=freetype DISPLAY="$display" LC_ALL=zh_CN.UTF-8 \
        "$wine64" "$package/morvane.exe" >/dev/null 2>&1 </dev/null &
    program=$!
    for ((tries = 0; tries < 60; tries++)); do
        size="$(main_window_size "$display" || true)"
        [[ -n $size ]] && break
        kill -0 "$program" 2>/dev/null || break
        sleep 0.5
    done
    if [[ -n $size ]]; then
        sleep 2 # for the window to be painted
        import -display "$display" -window root "$build/morvane-windows.png" || true
    fi
    kill "$program" 2>/dev/null || true
    wineserver -k || true
    wait "$program" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    keep_wineserver
    if [[ -n $size ]]; then
        echo "Package: morvane.exe from the laid-out folder showed its main window ($size);" \
            "screenshot $build/morvane-windows.png"
    else
        echo "Package: morvane.exe from the laid-out folder showed no main window within 30 s"
        return 1
    fi
}

# What this script's own steps need beyond windows/build-qt.sh's set: xdotool drives the program
# folder's preview. Installed only when missing, so a run with everything there needs no network.
install_tools() {
    command -v xdotool >/dev/null && return
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends xdotool >/dev/null
}

# The program folder's built-in preview, driven through its buttons with AviSynth.dll beside
# morvane.exe (in a copy of the folder: the program never ships the DLL).
check_preview() {
    if [[ -z $avisynth ]]; then
        echo "Preview check: no AviSynth.dll, so not tried"
        return 1
    fi
    nice -n 19 "$root/windows/preview-check.sh" "$package" "$avisynth" "$build/preview-check"
    keep_wineserver
}

run_tests() {
    # The tests find Qt (Test included) and the runtime DLLs through WINEPATH, the offscreen
    # platform plug-in through QT_PLUGIN_PATH (which windows/wine-test.sh hands on to wine as
    # WINEQT_PLUGIN_PATH); wine's own windows need a display.
    export WINEPATH="$(windows_path "$package");$(windows_path "$qt/bin")"
    export QT_PLUGIN_PATH="$(windows_path "$qt/plugins")"
    # tst_realengine against the Windows engine; without it the test skips and says why.
    if [[ -n $avisynth ]]; then
        MORVANE_REAL_AVISYNTH="$(windows_path "$avisynth")"
        export MORVANE_REAL_AVISYNTH
    fi
    nice -n 19 xvfb-run -a ctest --test-dir "$build" --output-on-failure --timeout 120 \
        -j "$jobs" "$@"
}

"$root/windows/build-qt.sh"
install_tools

make_chinese_locale
started=$(now)
build_status=0
build_program || build_status=$?
built=$(now)
avisynth=""
avisynth="$("$root/windows/build-avisynth.sh")" || build_status=1
avisynth_built=$(now)
start_wine
package_status=0
if [[ -f "$build/bin/morvane.exe" && -f "$build/bin/morvane-preview.exe" ]]; then
    lay_out_package
    zip_package
    echo "Program folder: $package; zip: $build/Morvane-windows.zip"
    smoke_test_package || package_status=$?
    check_preview || package_status=$?
else
    echo "No program folder: morvane.exe or morvane-preview.exe did not build"
    package_status=1
fi
tests_started=$(now)
test_status=0
run_tests "$@" || test_status=$?
wineserver -k || true
finished=$(now)

echo "Timings: program build $(minutes $((built - started)))," \
    "AviSynth.dll $(minutes $((avisynth_built - built))), test run $(minutes $((finished - tests_started)))"
if ((build_status)); then
    echo "Some targets did not build (see above)"
fi
exit $((build_status || package_status || test_status))
