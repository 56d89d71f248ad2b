#!/usr/bin/env bash
# ctest's emulator for the Windows build: runs one test program under wine (64-bit).
# A QtTest program under wine writes nothing to a redirected standard output, so it writes its
# report to a file instead, which is printed here; ctest shows it for a failing test.
set -uo pipefail

wine64=/usr/lib/wine/wine64
[[ -x $wine64 ]] || wine64=wine

program=$1
shift
case "$(basename "$program")" in
tst_*)
    report=$(mktemp --suffix=.txt)
    trap 'rm -f "$report"' EXIT
    "$wine64" "$program" "$@" -o "Z:${report//\//\\},txt"
    status=$?
    cat "$report"
    exit "$status"
    ;;
*)
    exec "$wine64" "$program" "$@"
    ;;
esac
