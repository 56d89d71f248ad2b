#!/bin/sh
# Draws the program's pictures, cursor and icon from scratch with ImageMagick's convert (Debian's
# imagemagick package). The files it writes are kept in the repository, so the build never needs
# ImageMagick; run this only to change them. Nothing here depends on the clock or on installed
# fonts, and PNG time chunks are left out, so running it twice gives the same bytes.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
pictures="$here/pictures"
icons="$here/icons"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$pictures" "$icons"

# Both take the output file first, then convert's arguments.
png() {
    out=$1
    shift
    convert "$@" -depth 8 -strip -define png:exclude-chunks=date,time "$out"
}
jpeg() {
    out=$1
    shift
    convert "$@" -strip -sampling-factor 2x2 -quality 88 "$out"
}

# Diagonal black-and-white bars for a clapperboard's stick: one bar every 14 pixels.
bars() {
    draw=""
    x=-14
    while [ "$x" -lt "$1" ]; do
        draw="$draw polygon $x,10 $((x + 7)),0 $((x + 14)),0 $((x + 7)),10"
        x=$((x + 14))
    done
    convert -size "${1}x10" xc:'#1e1e1e' -fill '#f4f4f4' -draw "$draw" "$2"
}

# A film strip: a dark band with sprocket holes above and below a row of little pictures, one
# picture every 40 pixels so that shifting it by 40 shows the same strip again.
filmstrip() {
    width=$1
    draw="fill #181818 rectangle 0,0 $((width - 1)),69 fill #efefef"
    x=4
    while [ "$x" -lt "$width" ]; do
        draw="$draw roundrectangle $x,4 $((x + 7)),10 2,2 roundrectangle $x,59 $((x + 7)),65 2,2"
        x=$((x + 16))
    done
    x=0
    n=0
    while [ "$x" -lt "$width" ]; do
        case $((n % 3)) in
        0) scene="fill #7fc8f8 rectangle $((x + 3)),16 $((x + 36)),53 fill #ffd23f circle $((x + 26)),25 $((x + 30)),25 fill #3a7d44 polygon $((x + 3)),53 $((x + 15)),33 $((x + 26)),53" ;;
        1) scene="fill #f6ae2d rectangle $((x + 3)),16 $((x + 36)),53 fill #9000ff circle $((x + 19)),35 $((x + 27)),35" ;;
        *) scene="fill #2e294e rectangle $((x + 3)),16 $((x + 36)),53 fill #f4f4f4 polygon $((x + 14)),26 $((x + 28)),35 $((x + 14)),44" ;;
        esac
        draw="$draw $scene"
        x=$((x + 40))
        n=$((n + 1))
    done
    convert -size "${width}x70" xc:none -draw "$draw" "$2"
}

# help.jpg: a clapperboard under a star, with a film strip running along the floor.
make_help_picture() {
    bars 88 "$work/arm.png"
    bars 84 "$work/band.png"
    filmstrip 200 "$work/strip.png"
    jpeg "$pictures/help.jpg" -size 200x158 gradient:'#2b3a67'-'#e9c99a' \
        -fill '#ffe066' -draw "polygon 170,14 173,22 181,22 175,28 177,36 170,31 163,36 165,28 159,22 167,22" \
        -fill '#1e1e1e' -draw "rectangle 56,60 142,112" \
        "$work/band.png" -geometry +57+61 -composite \
        -stroke '#f4f4f4' -strokewidth 2 -draw "line 66,82 118,82 line 66,94 100,94 line 66,104 110,104" \
        -stroke none \( "$work/arm.png" -background none -rotate -16 \) -geometry +53+27 -composite \
        -fill '#9a9a9a' -draw "circle 59,59 62,59" \
        \( "$work/strip.png" -crop 200x38+0+0 +repage \) -geometry +0+120 -composite
}

# help.gif: a film strip rolling to the left under a bouncing ball, eight frames that loop: the
# strip moves by one picture's width in all, and the ball falls back to where it started.
make_help_animation() {
    filmstrip 240 "$work/roll.png"
    convert -size 200x150 gradient:'#1d2a4d'-'#3f5d8a' "$work/sky.png"
    k=0
    for y in 44 30 20 14 14 20 30 44; do
        convert "$work/sky.png" \
            \( "$work/roll.png" -crop 200x70+$((k * 5))+0 +repage \) -geometry +0+72 -composite \
            -fill '#ffd23f' -stroke '#c99700' -draw "circle 100,$y 100,$((y + 9))" \
            "$work/frame$k.png"
        k=$((k + 1))
    done
    convert -delay 12 -loop 0 "$work"/frame?.png +dither -colors 64 -layers Optimize \
        "$pictures/help.gif"
}

# about.jpg: a pale lavender wash with a faint grid of dots, light enough for violet text.
make_about_background() {
    draw="fill #e6dcf6"
    y=12
    row=0
    while [ "$y" -lt 515 ]; do
        x=$((12 + (row % 2) * 12))
        while [ "$x" -lt 480 ]; do
            draw="$draw circle $x,$y $((x + 1)),$y"
            x=$((x + 24))
        done
        y=$((y + 24))
        row=$((row + 1))
    done
    jpeg "$pictures/about.jpg" -size 480x515 gradient:'#fefcff'-'#f2ecfb' -draw "$draw"
}

# song.png: two beamed quavers.
make_song_button() {
    png "$pictures/song.png" -size 48x48 xc:none -fill '#9000ff' -stroke '#5b00a3' -strokewidth 1 \
        -draw "translate 14,38 rotate -20 ellipse 0,0 7,5 0,360" \
        -draw "translate 34,34 rotate -20 ellipse 0,0 7,5 0,360" \
        -draw "rectangle 19,9 21,37 rectangle 39,5 41,33" \
        -draw "polygon 19,9 41,4 41,11 19,16"
}

# poem.png: an upright writing brush with a hanging loop; poem-cursor.png: the same brush leaning,
# its tip at pixel (3, 28), the cursor's hotspot.
make_brushes() {
    png "$pictures/poem.png" -size 32x48 xc:none \
        -fill none -stroke '#6b4a2b' -strokewidth 2 -draw "circle 16,5 16,2" -stroke none \
        -fill '#c8a165' -draw "rectangle 13,8 19,29" \
        -fill '#8a6a3a' -draw "rectangle 13,14 19,15 rectangle 13,22 19,23" \
        -fill '#6b4a2b' -draw "rectangle 12,29 20,32" \
        -fill '#111111' -draw "polygon 11,33 21,33 20,40 16,47 12,40"
    png "$pictures/poem-cursor.png" -size 32x32 xc:none -draw "translate 3,28 rotate 45 \
        fill #111111 polygon 0,0 -4,-7 -4,-12 4,-12 4,-7 \
        fill #6b4a2b rectangle -4,-15 4,-12 \
        fill #c8a165 rectangle -3,-38 3,-15"
}

# morvane.ico: a violet tile with sprocket holes and a play sign. Two 16-colour images (32 and
# 16 pixels) and a 256-colour one whose shaded tile needs more than 16 colours.
make_icon() {
    film32="fill #ffffff polygon 12,9 24,16 12,23 \
        roundrectangle 3,5 6,8 1,1 roundrectangle 3,14 6,17 1,1 roundrectangle 3,23 6,26 1,1 \
        roundrectangle 25,5 28,8 1,1 roundrectangle 25,14 28,17 1,1 roundrectangle 25,23 28,26 1,1"
    convert -size 32x32 xc:none -fill '#9000ff' -draw "roundrectangle 0,0 31,31 6,6" \
        -draw "$film32" "$work/flat32.png"
    convert -size 16x16 xc:none -fill '#9000ff' -draw "roundrectangle 0,0 15,15 3,3" \
        -fill '#ffffff' -draw "polygon 6,4 12,8 6,12 rectangle 1,3 2,4 rectangle 1,11 2,12 \
        rectangle 13,3 14,4 rectangle 13,11 14,12" "$work/flat16.png"
    convert -size 32x32 gradient:'#c070ff'-'#4a0090' \
        \( -size 32x32 xc:none -fill white -draw "roundrectangle 0,0 31,31 6,6" \) \
        -alpha off -compose CopyOpacity -composite -compose Over \
        -draw "$film32" "$work/shaded32.png"
    convert \( "$work/flat32.png" +dither -colors 16 \) \
        \( "$work/flat16.png" +dither -colors 16 \) \
        \( "$work/shaded32.png" +dither -colors 256 \) \
        "$icons/morvane.ico"
}

make_help_picture
make_help_animation
make_about_background
make_song_button
make_brushes
make_icon
# The desktop menu's icon on Linux: the 256-colour image of the program icon.
convert "$icons/morvane.ico[2]" -define png:exclude-chunks=date,time "$icons/morvane.png"
