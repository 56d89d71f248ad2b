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
#   MORVANE_THIRD_PARTY=DIR      folder holding the archive (else the nearest
#                                shared/third_party in the repo's folder or above it)
#   MORVANE_AVISYNTH_FORCE=1     rebuild even when the cache is complete
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
name=avisynthplus-1ffeb08
home="${MORVANE_CACHE:-$HOME/.cache/morvane}/avisynthplus"
prefix="$home/prefix"
library="$prefix/lib/libavisynth.so"

say() { echo "$*" >&2; }

has_devil() { [[ -f /usr/include/IL/il.h ]] && echo yes || echo no; }
has_soundtouch() { pkg-config --exists soundtouch 2>/dev/null && echo yes || echo no; }
mark="$name devil=$(has_devil) soundtouch=$(has_soundtouch)"

complete() {
    [[ -z "${MORVANE_AVISYNTH_FORCE:-}" && -f "$home/.complete" && -e "$library" &&
        "$(cat "$home/.complete")" == "$mark" ]]
}

if complete; then
    echo "$library"
    exit 0
fi

find_archive() {
    if [[ -n "${MORVANE_THIRD_PARTY:-}" ]]; then
        echo "$MORVANE_THIRD_PARTY/$name.tar.xz"
        return
    fi
    local dir="$root"
    while [[ "$dir" != / ]]; do
        if [[ -f "$dir/shared/third_party/$name.tar.xz" ]]; then
            echo "$dir/shared/third_party/$name.tar.xz"
            return
        fi
        dir="$(dirname "$dir")"
    done
    echo "$root/../shared/third_party/$name.tar.xz"
}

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
    return "$status"
}

archive="$(find_archive)"
if [[ ! -f "$archive" ]]; then
    say "AviSynth+ source archive not found: $archive (set MORVANE_THIRD_PARTY)"
    exit 1
fi

mkdir -p "$home"
exec 9>"$home/.lock"
flock 9
# Another run may have finished the build while this one waited for the lock.
if complete; then
    echo "$library"
    exit 0
fi

say "Building AviSynth+ ($name) into $prefix: a few minutes, once"
started=$(date +%s)
if ! build "$archive" >"$home/build.log" 2>&1; then
    tail -n 40 "$home/build.log" >&2
    say "AviSynth+ build failed; the whole log is $home/build.log"
    exit 1
fi
if ! check; then
    say "AviSynth+ was built but does not autoload its plug-ins from $prefix/lib/avisynth"
    exit 1
fi
# Only the install is needed from now on.
rm -rf "$home/src" "$home/build"
echo "$mark" >"$home/.complete"
say "AviSynth+ built in $(($(date +%s) - started)) s"
echo "$library"
