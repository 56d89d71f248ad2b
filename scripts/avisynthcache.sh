# Sourced by scripts/avisynthplus.sh and windows/build-avisynth.sh, which build AviSynth+ from the
# same source archive once each, into a cache folder outside the repo. The caller sets `root`
# (the repo), `home` (its cache folder), `prefix`, `library` (the file the build makes), `label`
# (what the messages call it) and, after sourcing, `mark` (what makes a build complete: it is
# built again when the mark changes); it defines `build ARCHIVE`, called as a condition with its
# output going to the log, and `check`, which says why it fails. Then `build_once` prints the
# library's path, building it first when the cache does not hold it complete.
#
#   MORVANE_THIRD_PARTY=DIR      folder holding the archive (else the nearest
#                                shared/third_party in the repo's folder or above it)
#   MORVANE_AVISYNTH_FORCE=1     rebuild even when the cache is complete

name=avisynthplus-1ffeb08
commit=1ffeb08c726b2af5448225ad27686248e68f2645

say() { echo "$*" >&2; }

complete() {
    [[ -z "${MORVANE_AVISYNTH_FORCE:-}" && -f "$home/.complete" && -e "$library" &&
        "$(cat "$home/.complete")" == "$mark" ]]
}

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

build_once() {
    if complete; then
        echo "$library"
        return 0
    fi
    local archive started
    archive="$(find_archive)"
    if [[ ! -f "$archive" ]]; then
        say "AviSynth+ source archive not found ($archive): the tests build AviSynth+ at commit" \
            "$commit from $name.tar.xz; put it in ../shared/third_party/ beside the repo (a" \
            "shared/third_party in any folder above the repo is found too), or set" \
            "MORVANE_THIRD_PARTY to the folder holding it"
        return 1
    fi
    mkdir -p "$home"
    exec 9>"$home/.lock"
    flock 9
    # Another run may have finished the build while this one waited for the lock.
    if complete; then
        echo "$library"
        return 0
    fi
    say "Building $label ($name) into $prefix: a few minutes, once"
    started=$(date +%s)
    if ! build "$archive" >"$home/build.log" 2>&1; then
        tail -n 40 "$home/build.log" >&2
        say "$label build failed; the whole log is $home/build.log"
        return 1
    fi
    if ! check; then
        return 1
    fi
    # Only the install is needed from now on.
    rm -rf "$home/src" "$home/build"
    echo "$mark" >"$home/.complete"
    say "$label built in $(($(date +%s) - started)) s"
    echo "$library"
}
