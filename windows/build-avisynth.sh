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
# and those of scripts/avisynthcache.sh, which holds what this shares with the Linux build.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
home="${MORVANE_CACHE:-$HOME/.cache/morvane}/avisynthplus-mingw"
prefix="$home/prefix"
library="$prefix/bin/AviSynth.dll"
label="AviSynth.dll"
triplet=x86_64-w64-mingw32
# shellcheck source=scripts/avisynthcache.sh
source "$root/scripts/avisynthcache.sh"
mark="$name mingw-posix plugins=off"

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
    if ! dump="$("$triplet-objdump" -p "$library")"; then
        say "$triplet-objdump cannot read $library"
        return 1
    fi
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

build_once
