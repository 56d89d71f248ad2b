#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows from Debian's own sources with the mingw-w64 cross compilers:
# qtbase (Core, Gui, Widgets, Test, and Network, which Qt Multimedia needs), qtshadertools (Qt
# Multimedia's build needs it) and qtmultimedia (the preview process plays sound through it). Installs into a cache folder outside the repo; skipped
# when that cache is already there. Needs root (apt).
#
#   windows/build-qt.sh            # build if missing
#   MORVANE_QT_FORCE=1 windows/build-qt.sh   # rebuild
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${MORVANE_CACHE:-$HOME/.cache/morvane}"
prefix="$cache/qt6-mingw"
work="$cache/qt6-work"
jobs="${MORVANE_JOBS:-2}"

if [[ -f "$prefix/.complete" && -z "${MORVANE_QT_FORCE:-}" ]]; then
    echo "Qt for Windows already in $prefix"
    exit 0
fi

# apt-get source needs deb-src lines of the same archive as the deb lines in use.
add_deb_src() {
    local src=/etc/apt/sources.list.d/morvane-deb-src.sources
    [[ -f $src ]] && return
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$src"
    elif [[ -f /etc/apt/sources.list ]]; then
        grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
            >/etc/apt/sources.list.d/morvane-deb-src.list
    fi
}

install_tools() {
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends \
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
        mingw-w64-tools dpkg-dev wine64 wine zip xvfb cmake ninja-build perl \
        qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev >/dev/null
    # For windows.sh's runs under wine: the Chinese locale, a Chinese font, and the window check
    # with its screenshot.
    apt-get install -y -qq --no-install-recommends \
        locales fonts-wqy-microhei x11-utils imagemagick qt6-translations-l10n >/dev/null
}

# Unpacks Debian's source of the package (with Debian's patches) once; sets src to its folder.
fetch_source() {
    local package=$1
    mkdir -p "$work"
    if ! ls -d "$work/$package"-*/ >/dev/null 2>&1; then
        (cd "$work" && apt-get source -qq "$package")
    fi
    src="$(ls -d "$work/$package"-*/ | head -n1)"
    src="${src%/}"
}

configure_qt() {
    local flags=(
        -G Ninja -S "$src" -B "$work/build"
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake"
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
        -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
        -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF
        # Everything bundled: there are no Windows builds of these in the archive.
        -DFEATURE_pkg_config=OFF
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
        -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
        -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF
        -DFEATURE_system_textmarkdownreader=OFF
        # Only Core, Gui, Widgets, Test, and Network and Concurrent, which Qt Multimedia needs.
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
        -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_vulkan=OFF
        # configure's -no-opengl: the opengl feature alone leaves dynamic GL on, and then the
        # Windows platform plug-in of 6.4.2 does not compile.
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF
        # Debian's source has no Wintab header.
        -DFEATURE_tabletevent=OFF
        # The Direct2D platform plug-in compiles the whole Windows plug-in a second time, and
        # Morvane uses the plain one. Without it Gui leaves out the DirectWrite 3 font database
        # that the Windows plug-in still asks for, unless that feature is off too.
        -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF
    )
    cmake "${flags[@]}"
}

# Windows ignores letter case in header names and some of Qt's sources spell them as the
# Windows SDK does (Mferror.h): a folder of links gives each such name its mingw-w64 header.
header_case_links() {
    local sources=$1 folder="$work/mingw-header-case" include=/usr/x86_64-w64-mingw32/include
    local name lower
    mkdir -p "$folder"
    grep -rhoE '#\s*include\s*[<"][^>"]+[>"]' "$sources/src" | sed -E 's/.*[<"]([^>"]+)[>"]/\1/' |
        sort -u |
        while read -r name; do
            lower="${name,,}"
            if [[ ! -e "$include/$name" && -e "$include/$lower" ]]; then
                ln -sf "$include/$lower" "$folder/$name"
            fi
        done
    # One source names a Qt header the same way ("QUrl.h" for qurl.h).
    grep -rhoE '#\s*include\s*"Q[A-Za-z]+\.h"' "$sources/src" | sed -E 's/.*"([^"]+)".*/\1/' |
        sort -u | while read -r name; do
            lower="$(ls "$prefix"/include/QtCore/"${name,,}" 2>/dev/null | head -n1)"
            [[ -n "$lower" ]] && ln -sf "$lower" "$folder/$name"
        done
    echo "$folder"
}

# A further module, built against the qtbase above; the host's tools (qsb) come from /usr.
# Qt Multimedia gets the Windows Media Foundation backend only: no FFmpeg or GStreamer here.
build_module() {
    local package=$1 build="$work/build-$1"
    shift
    fetch_source "$package"
    "$prefix/bin/qt-cmake" -G Ninja -S "$src" -B "$build" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"
    nice -n 19 cmake --build "$build" --parallel "$jobs"
    cmake --install "$build"
}

started=$(date +%s)
add_deb_src
install_tools
fetch_source qt6-base
echo "Qt source: $src"
configure_qt
nice -n 19 cmake --build "$work/build" --parallel "$jobs"
cmake --install "$work/build"
build_module qt6-shadertools
# Qt's search for Media Foundation asks for Windows SDK spellings (Mf, Mfplat) and an mfcore
# that mingw-w64 lacks; without them Qt Multimedia has no Windows audio and does not compile.
mingw_lib=/usr/x86_64-w64-mingw32/lib
fetch_source qt6-multimedia
build_module qt6-multimedia -DCMAKE_CXX_FLAGS="-I$(header_case_links "$src")" \
    -DWMF_MF_LIBRARY=$mingw_lib/libmf.a -DWMF_MFPLAT_LIBRARY=$mingw_lib/libmfplat.a \
    -DWMF_MFUUID_LIBRARY=$mingw_lib/libmfuuid.a -DWMF_PROPSYS_LIBRARY=$mingw_lib/libpropsys.a \
    -DWMF_MFCORE_LIBRARY=$mingw_lib/libmf.a -DFEATURE_spatialaudio=OFF
touch "$prefix/.complete"
echo "Qt for Windows built into $prefix in $(( ($(date +%s) - started) / 60 )) min"
