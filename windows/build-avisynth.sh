#!/usr/bin/env bash
# Builds AviSynth.dll for 64-bit Windows from the same source archive as the Linux library of the
# tests (scripts/avisynthplus.sh), with the mingw-w64 posix compilers, once, into a cache folder
# outside the repo, and prints the DLL's path on standard output (all else goes to standard
# error). Later runs find the `.complete` mark and only print the path. windows.sh runs it, for
# tst_realengine under wine and for the program folder's preview check; the program never ships
# it.
#
# The engine's own plug-ins are left out (-DENABLE_PLUGINS=OFF): the tests use internal filters
# only. The source builds as it is with these compilers; nothing is patched.
#
#   MORVANE_CACHE=DIR            cache root (~/.cache/morvane by default)
#   MORVANE_THIRD_PARTY=DIR      folder holding the archive (else the nearest
#                                shared/third_party in the repo's folder or above it)
#   MORVANE_AVISYNTH_FORCE=1     rebuild even when the cache is complete
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
name=avisynthplus-1ffeb08
home="${MORVANE_CACHE:-$HOME/.cache/morvane}/avisynthplus-mingw"
prefix="$home/prefix"
library="$prefix/bin/AviSynth.dll"
triplet=x86_64-w64-mingw32
mark="$name mingw-posix plugins=off"

say() { echo "$*" >&2; }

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
    # The program's own toolchain file: the posix thread variant, whose runtime DLLs the program
    # folder already carries, and Windows headers and libraries only.
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw-toolchain.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_PLUGINS=OFF "${launcher[@]}" || return 1
    nice -n 10 cmake --build "$work" -j2 || return 1
    cmake --install "$work"
}

# The preview resolves the C interface by name, and the DLL must need nothing beyond Windows' own
# DLLs and the mingw runtime the program folder carries (a lib*.dll would be another build's).
check() {
    local dump
    dump="$("$triplet-objdump" -p "$library")" || return 1
    if ! grep -q '\bavs_create_script_environment\b' <<<"$dump"; then
        say "$library does not export avs_create_script_environment"
        return 1
    fi
    local needed
    needed="$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | grep -i '^lib' |
        grep -vxE 'libstdc\+\+-6\.dll|libgcc_s_seh-1\.dll|libwinpthread-1\.dll' || true)"
    if [[ -n $needed ]]; then
        say "$library needs DLLs the program folder lacks: ${needed//$'\n'/ }"
        return 1
    fi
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

say "Building AviSynth.dll ($name, mingw-w64) into $prefix: a few minutes, once"
started=$(date +%s)
if ! build "$archive" >"$home/build.log" 2>&1; then
    tail -n 40 "$home/build.log" >&2
    say "AviSynth.dll build failed; the whole log is $home/build.log"
    exit 1
fi
if ! check; then
    say "AviSynth.dll was built but cannot serve the preview"
    exit 1
fi
# Only the install is needed from now on.
rm -rf "$home/src" "$home/build"
echo "$mark" >"$home/.complete"
say "AviSynth.dll built in $(($(date +%s) - started)) s"
echo "$library"
