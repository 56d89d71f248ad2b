#!/usr/bin/env bash
# Builds AviSynth+ from the source archive in shared/third_party once, into a cache folder outside
# the repo, for the tests that run the preview against the real engine, and prints the path of
# its libavisynth.so on standard output (all else goes to standard error). Later runs find the
# `.complete` mark and only print the path. test.sh runs it.
#
# Its own plug-ins are built and installed as in a user's install. The library autoloads every
# plug-in in <install prefix>/lib/avisynth, a path compiled into it, so the cache folder cannot
# be moved once built. It also autoloads from ~/.avisynth, ~/.local/lib/avisynth and
# <each LD_LIBRARY_PATH entry>/avisynth: a test that wants none but these plug-ins sets HOME
# and LD_LIBRARY_PATH for the process it starts.
#
# ImageSeq and TimeStretch are built only where DevIL and SoundTouch are installed (libdevil-dev,
# libsoundtouch-dev); the mark records which were found, so that installing them rebuilds.
#
#   MORVANE_CACHE=DIR            cache root (~/.cache/morvane by default)
# and those of scripts/avisynthcache.sh, which holds what this shares with the Windows build.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
home="${MORVANE_CACHE:-$HOME/.cache/morvane}/avisynthplus"
prefix="$home/prefix"
library="$prefix/lib/libavisynth.so"
label="AviSynth+"
# shellcheck source=scripts/avisynthcache.sh
source "$here/avisynthcache.sh"

has_devil() { [[ -f /usr/include/IL/il.h ]] && echo yes || echo no; }
has_soundtouch() { pkg-config --exists soundtouch 2>/dev/null && echo yes || echo no; }
mark="$name devil=$(has_devil) soundtouch=$(has_soundtouch)"

# Called as a condition, where errexit is off: each step says whether it failed.
build() {
    local archive=$1 src="$home/src/$name" work="$home/build"
    rm -rf "$home/src" "$work" "$prefix" "$home/.complete"
    mkdir -p "$home/src" && tar -xJf "$archive" -C "$home/src" || return 1
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    # An explicit lib folder: GNUInstallDirs picks lib64 or a multiarch folder on some systems,
    # and the autoload folder follows it.
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DENABLE_PLUGINS=ON "${launcher[@]}" || return 1
    nice -n 10 cmake --build "$work" -j2 || return 1
    cmake --install "$work"
}

# With an empty home and no LD_LIBRARY_PATH, only the install's own plug-in folder is searched.
check() {
    local dir status=0
    dir="$(mktemp -d)"
    mkdir "$dir/home"
    gcc -o "$dir/check" "$here/avisynthcheck.c" -I"$prefix/include/avisynth" -ldl &&
        env -u LD_LIBRARY_PATH HOME="$dir/home" "$dir/check" "$library" || status=$?
    rm -rf "$dir"
    if ((status != 0)); then
        say "AviSynth+ was built but does not autoload its plug-ins from $prefix/lib/avisynth"
    fi
    return "$status"
}

build_once
