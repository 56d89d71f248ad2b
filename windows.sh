#!/usr/bin/env bash
# The Windows build, made on Debian: cross-builds Morvane, its preview process and its tests with
# a Qt built for mingw-w64 (windows/build-qt.sh, 40 to 90 minutes the first time), lays out the
# program folder that runs on a Windows machine without Qt installed, zips it, and runs the test
# suite under wine. Not part of CI. Needs root (apt).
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

start_wine() {
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        mkdir -p "$WINEPREFIX"
        "$wine64" wineboot --init >/dev/null 2>&1
        wineserver -w
    fi
    wineserver -p # persistent: one wine server for all tests, not one started per test
}

# The laid-out folder alone, under a real (virtual) display: the program must start and stay up.
smoke_test_package() {
    local status=0
    env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM \
        timeout 20 xvfb-run -a "$wine64" "$package/morvane.exe" >/dev/null 2>&1 || status=$?
    wineserver -k || true
    wineserver -p
    if [[ $status -eq 124 ]]; then
        echo "Package: morvane.exe started from the laid-out folder and ran until stopped"
    else
        echo "Package: morvane.exe ended at once (exit $status): the folder misses something"
        return 1
    fi
}

run_tests() {
    # The tests find Qt (Test included) and the runtime DLLs through WINEPATH, the offscreen
    # platform plug-in through QT_PLUGIN_PATH; wine's own windows need a display.
    export WINEPATH="$(windows_path "$package");$(windows_path "$qt/bin")"
    export QT_PLUGIN_PATH="$(windows_path "$qt/plugins")"
    nice -n 19 xvfb-run -a ctest --test-dir "$build" --output-on-failure --timeout 120 \
        -j "$jobs" "$@"
}

"$root/windows/build-qt.sh"

started=$(now)
build_status=0
build_program || build_status=$?
built=$(now)
start_wine
package_status=0
if [[ -f "$build/bin/morvane.exe" && -f "$build/bin/morvane-preview.exe" ]]; then
    lay_out_package
    zip_package
    echo "Program folder: $package; zip: $build/Morvane-windows.zip"
    smoke_test_package || package_status=$?
else
    echo "No program folder: morvane.exe or morvane-preview.exe did not build"
    package_status=1
fi
tests_started=$(now)
test_status=0
run_tests "$@" || test_status=$?
wineserver -k || true
finished=$(now)

echo "Timings: program build $(minutes $((built - started))), test run $(minutes $((finished - tests_started)))"
if ((build_status)); then
    echo "Some targets did not build (see above)"
fi
exit $((build_status || package_status || test_status))
