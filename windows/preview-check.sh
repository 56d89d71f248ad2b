#!/usr/bin/env bash
# Drives the built-in preview of the laid-out Windows program folder under wine, as a user would:
# a copy of the folder with AviSynth.dll beside morvane.exe, on an Xvfb display of its own, gets
# clicks and keystrokes through xdotool: " 生成 ", a script of the engine's internal filters typed
# into the script pane, "挂载到预览", "播放". It fails unless the preview's picture window appears
# (found by its title, the preview script's file name) and its picture changes while playing.
# windows.sh runs it; it can be run alone on a folder windows.sh has made.
#
#   windows/preview-check.sh PROGRAM_FOLDER AVISYNTH_DLL WORK_FOLDER
#
# WORK_FOLDER receives the folder's copy (Morvane), the screenshot (preview.png, the whole
# display while playing) and, on failure, one of the moment it failed (failed.png).
set -euo pipefail

package=$1
avisynth=$2
work=$3
wine64=/usr/lib/wine/wine64
export WINEPREFIX="${WINEPREFIX:-${MORVANE_CACHE:-$HOME/.cache/morvane}/wineprefix}"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The preview's window is named after its script, and both the title and the script's path are
# Chinese: wine must run in a Chinese locale (ANSI code page 936, which the preview hands the path
# to the engine in), and xdotool must read the title in UTF-8.
export LC_ALL=zh_CN.UTF-8

script='ColorBars(640,480).ShowFrameNumber()'
copy="$work/Morvane"
previewFile="$copy/临时文件/预览用.AVS"
# The title reads out the frame shown and its time after the name.
pictureTitle='^预览用\.AVS - [0-9]+/[0-9]+ - [0-9]+:[0-9]{2}:[0-9]{2}\.[0-9]{3}$'

# Where the controls are, in the main window's client area: the form places them at fixed pixels.
generateAt=(509 466)
paneAt=(635 220)
mountAt=(579 466)
playAt=(645 466)

step() { echo "Preview check: $*"; }

display=""
xvfb=""
program=""
finish() {
    set +e
    [[ -n $program ]] && kill "$program" 2>/dev/null
    wineserver -k 2>/dev/null
    [[ -n $program ]] && wait "$program" 2>/dev/null
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    return 0
}
trap finish EXIT

fail() {
    step "FAILED: $*"
    [[ -n $display ]] && import -display "$display" -window root "$work/failed.png" 2>/dev/null &&
        step "the display at that moment: $work/failed.png"
    exit 1
}

# The first display number nobody uses, as xvfb-run -a picks it.
free_display() {
    local n=99
    while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
    echo "$n"
}

# Waits up to `seconds` for the command to succeed.
wait_for() {
    local seconds=$1 tries
    shift
    for ((tries = 0; tries < seconds * 4; tries++)); do
        "$@" && return 0
        kill -0 "$program" 2>/dev/null || fail "morvane.exe ended"
        sleep 0.25
    done
    return 1
}

# A window that is mapped, of the program (its WM_CLASS, as wine sets it from the .exe), with a
# title the pattern matches, and at least `least` pixels wide; the first such. Wine also makes
# windows it never maps (one of 954 x 743 beside the main window), and 1 x 1 ones for input.
visible_window() {
    local program=$1 title=$2 least=$3 id width
    for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
        xprop -id "$id" WM_CLASS 2>/dev/null | grep -qF "\"$program\"" || continue
        width="$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ { print $2 }')"
        ((${width:-0} >= least)) || continue
        echo "$id"
        return
    done
}
main_window() { visible_window morvane.exe 'Morvane' 400; }
has_main_window() { [[ -n "$(main_window)" ]]; }
picture_window() { visible_window morvane-preview.exe "$pictureTitle" 1; }
has_picture_window() { [[ -n "$(picture_window)" ]]; }

click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
}

preview_file_holds() { [[ -f $previewFile && "$(cat "$previewFile")" == "$1" ]]; }
preview_file_written() { [[ -s $previewFile ]]; }

rm -rf "$copy"
mkdir -p "$work"
cp -a "$package" "$copy"
cp "$avisynth" "$copy/AviSynth.dll"
rm -f "$work/preview.png" "$work/failed.png"

display=":$(free_display)"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
wait_for_display() { xdpyinfo >/dev/null 2>&1; }
for ((tries = 0; tries < 50; tries++)); do
    wait_for_display && break
    sleep 0.2
done

started=$(date +%s)
# Qt's FreeType engine, as in windows.sh's window check: wine 8.0 draws no text in line edits
# with the native one.
env -u WINEPATH -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM -u WINEQT_PLUGIN_PATH \
    WINEQT_QPA_PLATFORM=windows:fontengine=freetype "$wine64" "$copy/morvane.exe" \
    >/dev/null 2>&1 </dev/null &
program=$!
wait_for 60 has_main_window || fail "no main window within 60 s"
window="$(main_window)"
sleep 2 # for the window to take input
step "main window $window after $(($(date +%s) - started)) s"

click "${generateAt[@]}"
wait_for 10 preview_file_written || fail "生成 wrote no preview script"
step "生成 wrote the preview script"

# The pane writes the preview script at every keystroke.
click "${paneAt[@]}"
xdotool key ctrl+a
xdotool type --delay 30 "$script"
wait_for 10 preview_file_holds "$script" ||
    fail "the typed script did not reach the preview script (it holds: $(cat "$previewFile"))"
step "typed into the pane: $script"

click "${mountAt[@]}"
wait_for 60 has_picture_window || fail "挂载到预览 showed no picture window within 60 s"
picture="$(picture_window)"
step "挂载到预览 showed the picture window $picture, \"$(xdotool getwindowname "$picture")\"," \
    "$(xwininfo -id "$picture" | awk '/Width:/ { w = $2 } /Height:/ { print w "x" $2 }')"

# With no window manager here the picture window stays where it opened, over the buttons, as
# the last window shown; a user would move it. The main window is raised for the click, the
# picture window again for the screenshots.
xdotool windowraise "$window"
sleep 0.5
click "${playAt[@]}"
sleep 1
xdotool windowraise "$picture"
sleep 1
import -window "$picture" "$work/first.png"
sleep 1
import -window "$picture" "$work/second.png"
changed="$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)"
rm -f "$work/first.png" "$work/second.png"
import -window root "$work/preview.png"
awk -v n="$changed" 'BEGIN { exit !(n + 0 > 0) }' ||
    fail "播放: the picture did not change in a second (compare: $changed)"
step "播放: $changed pixels changed in a second; screenshot $work/preview.png"
