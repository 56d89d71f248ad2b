#!/usr/bin/env bash
# ctest's emulator for the Windows build: runs one test program under wine (64-bit).
# A QtTest program under wine writes nothing to a redirected standard output, so it writes its
# report to a file instead, which is printed here; ctest shows it for a failing test.
set -uo pipefail

wine64=/usr/lib/wine/wine64
[[ -x $wine64 ]] || wine64=wine

# Wine keeps the Unix QT_* variables from Windows programs (they would mislead a Windows Qt) and
# passes WINEQT_* on under the plain name instead: ctest's QT_QPA_PLATFORM=offscreen and the
# plug-in path must travel that way, or Qt finds no platform and waits on a message box.
for name in $(compgen -e); do
    [[ $name == QT_* ]] && export "WINE$name=${!name}"
done

# The users' Windows is a Chinese one: its ANSI code page (936) is the one file names reach the
# preview's library in. Wine takes that from the Unix locale, which must exist on this machine
# (windows.sh makes it), or wine cannot even name files with Chinese characters.
export LC_ALL=zh_CN.UTF-8

program=$1
shift
output=$(mktemp)
report=$(mktemp --suffix=.txt)
trap 'rm -f "$output" "$report"' EXIT
# The first program with a window starts wine's desktop process, which outlives it and keeps
# every file it inherited open: given ctest's pipe, ctest would wait for it until the time-out.
# So wine only ever gets files.
case "$(basename "$program")" in
tst_*)
    "$wine64" "$program" "$@" -o "Z:${report//\//\\},txt" >"$output" 2>&1 </dev/null
    status=$?
    cat "$report" "$output"
    ;;
*)
    "$wine64" "$program" "$@" >"$output" 2>&1 </dev/null
    status=$?
    cat "$output"
    ;;
esac
exit "$status"
