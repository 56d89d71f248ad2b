#!/usr/bin/env python3
"""Writes the program's two tunes, editor.mid and song.mid, beside this script.

Both are Standard MIDI files of format 0 (one track). The melodies are written below in a
numbered notation on a pentatonic scale: "3:2" is degree 3 held for two eighths, a trailing
' or , moves it an octave up or down, and degree 0 is a rest. The output depends on nothing
but this file, so running it again gives the same bytes.

Usage: python3 make-tunes.py [output folder]
"""

import pathlib
import struct
import sys

# Semitones above the tonic for the degrees of a major scale; the tunes use 1 2 3 5 6.
DEGREE = {1: 0, 2: 2, 3: 4, 4: 5, 5: 7, 6: 9, 7: 11}

# General MIDI programs (counted from 0).
PIANO = 0
STRINGS = 48
FLUTE = 73
KOTO = 107  # the nearest General MIDI voice to a guzheng

NOTE_ON = 0x90
NOTE_OFF = 0x80
PROGRAM = 0xC0
CONTROL = 0xB0


def parse_phrase(text):
    """'3:3 5:1 | 6:2' -> [(semitones or None, eighths), ...]; bars are only for the eye."""
    notes = []
    for token in text.replace("|", " ").split():
        pitch, _, length = token.partition(":")
        eighths = int(length) if length else 2
        degree = int(pitch.rstrip("',"))
        octave = 12 * (pitch.count("'") - pitch.count(","))
        notes.append((None if degree == 0 else DEGREE[degree] + octave, eighths))
    return notes


class Track:
    """Timed events on one track: (tick, order, bytes), sorted when written."""

    def __init__(self, division):
        self.division = division
        self.events = []

    def eighths(self, count):
        return count * self.division // 2

    def add(self, tick, data, order=1):
        self.events.append((tick, order, len(self.events), bytes(data)))

    def meta(self, tick, kind, payload):
        self.add(tick, bytes([0xFF, kind]) + variable_length(len(payload)) + payload, order=0)

    def program(self, tick, channel, program):
        self.add(tick, [PROGRAM | channel, program], order=0)

    def control(self, tick, channel, number, value):
        self.add(tick, [CONTROL | channel, number, value], order=0)

    def note(self, tick, channel, key, length, velocity):
        # Offs sort before ons at the same tick, so a repeated key is never cut short.
        self.add(tick, [NOTE_ON | channel, key, velocity], order=2)
        self.add(tick + length, [NOTE_OFF | channel, key, 0], order=1)

    def chunk(self):
        body = bytearray()
        last = 0
        for tick, _, _, data in sorted(self.events):
            body += variable_length(tick - last) + data
            last = tick
        body += variable_length(0) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def smf(track):
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, track.division)
    return header + track.chunk()


def melody(track, tick, channel, tonic, phrase, velocity, legato=0.92):
    """Plays a phrase from tick; returns the tick after it."""
    for index, (pitch, eighths) in enumerate(parse_phrase(phrase)):
        length = track.eighths(eighths)
        if pitch is not None:
            # A gentle lift on the first note of each phrase and on long notes.
            lift = 8 if index == 0 or eighths >= 4 else 0
            track.note(tick, channel, tonic + pitch, int(length * legato), velocity + lift)
        tick += length
    return tick


def check_bars(phrase, roots):
    """A phrase must fill exactly the bars its accompaniment plays, or the parts drift apart."""
    eighths = sum(length for _, length in parse_phrase(phrase))
    if eighths != 8 * len(roots):
        raise ValueError(f"{eighths} eighths against {len(roots)} bars: {phrase}")


def arpeggio(track, tick, channel, bass, roots, pattern, velocity):
    """One bar of plucked open fifths per root degree: no third, so it never clashes."""
    step = track.eighths(1)
    for root in roots:
        offset = DEGREE[root]
        if offset >= 5:
            offset -= 12  # keep every root within the same low octave
        for index, interval in enumerate(pattern):
            accent = 14 if index == 0 else (6 if index == 4 else 0)
            # Two eighths long: a key comes back no sooner, so no note cuts its own echo.
            track.note(tick + index * step, channel, bass + offset + interval, step * 2,
                       velocity + accent)
        tick += step * len(pattern)
    return tick


def header_events(track, name, bpm, programs):
    track.meta(0, 0x03, name.encode("ascii"))
    track.meta(0, 0x51, struct.pack(">I", round(60_000_000 / bpm))[1:])
    track.meta(0, 0x58, bytes([4, 2, 24, 8]))
    for channel, program in programs.items():
        track.program(0, channel, program)
        track.control(0, channel, 91, 50)  # some reverb: the room the tune is played in


# ---- editorTune: a slow air in D pentatonic, flute over a plucked zither ----

EDITOR_SECTIONS = {
    "A": ("3:3 5:1 6:2 5:2 | 3:2 2:2 1:4 | 2:3 3:1 5:2 6:2 | 5:6 0:2 |"
          "6:3 1':1 6:2 5:2 | 3:2 5:2 2:4 | 3:2 2:1 1:1 6,:2 2:2 | 1:8",
          [1, 1, 5, 5, 6, 5, 2, 1]),
    "B": ("5:2 6:2 1':3 2':1 | 3':4 2':2 1':2 | 6:2 1':2 6:2 5:2 | 3:6 0:2 |"
          "5:3 6:1 1':2 6:2 | 5:2 3:2 2:2 3:2 | 5:3 3:1 2:2 1:2 | 2:8",
          [4, 1, 6, 1, 4, 1, 2, 5]),
    "A2": ("3:3 5:1 6:2 1':2 | 6:2 5:2 3:4 | 2:3 3:1 5:2 3:2 | 2:6 0:2 |"
           "6,:2 1:2 2:2 3:2 | 5:3 6:1 5:2 3:2 | 2:2 3:1 2:1 1:2 6,:2 | 1:8",
           [1, 6, 5, 5, 6, 1, 5, 1]),
    "C": ("1':1 6:1 5:1 6:1 1':2 2':2 | 3':1 2':1 1':1 6:1 5:4 |"
          "6:1 5:1 3:1 5:1 6:2 1':2 | 5:1 3:1 2:1 3:1 5:4 |"
          "3:2 5:2 6:1 5:1 3:1 2:1 | 1:2 2:2 3:4 | 5:2 3:2 2:1 3:1 2:1 1:1 | 6,:2 1:2 2:4",
          [4, 1, 6, 1, 1, 4, 2, 5]),
}
EDITOR_BRIDGE = [1, 6, 4, 5]
EDITOR_ENDING = ("5:4 3:4 | 2:4 3:4 | 1:16", [4, 5, 1, 1])


def editor_tune():
    track = Track(480)
    tonic, bass = 62, 50  # D4 for the tune, D3 for the strings
    lead, zither, pad = 0, 1, 2
    header_events(track, "editorTune", 76, {lead: FLUTE, zither: KOTO, pad: STRINGS})
    plucks = [0, 7, 12, 7, 19, 12, 7, 12]

    def section(tick, name, lift=0, velocity=84):
        phrase, roots = EDITOR_SECTIONS[name]
        check_bars(phrase, roots)
        arpeggio(track, tick, zither, bass, roots, plucks, 52)
        return melody(track, tick, lead, tonic + lift, phrase, velocity)

    def bridge(tick):
        return arpeggio(track, tick, zither, bass, EDITOR_BRIDGE, plucks, 58)

    def held_roots(tick, roots):
        # Long string chords under the second time through, a fifth and an octave wide.
        for root in roots:
            offset = DEGREE[root] - (12 if DEGREE[root] >= 5 else 0)
            for interval in (0, 7, 12):
                track.note(tick, pad, bass + offset + interval, track.eighths(8) - 10, 40)
            tick += track.eighths(8)

    tick = bridge(0)
    for name in ("A", "B", "A2", "C"):
        tick = section(tick, name)
    tick = bridge(tick)
    # Second time: the zither takes the tune an octave up, the flute rests, strings hold.
    track.program(tick, lead, KOTO)
    for name in ("A", "B", "A2", "C"):
        held_roots(tick, EDITOR_SECTIONS[name][1])
        tick = section(tick, name, lift=12, velocity=80)
    track.program(tick, lead, FLUTE)
    tick = section(tick, "A2")
    phrase, roots = EDITOR_ENDING
    arpeggio(track, tick, zither, bass, roots, plucks, 46)
    melody(track, tick, lead, tonic, phrase, 78)
    return smf(track)


# ---- song: a brisker tune in G pentatonic, piano over the zither ----

SONG_SECTIONS = {
    "A": ("1:2 2:2 3:2 5:2 | 6:3 5:1 3:4 | 5:2 3:2 2:2 1:2 | 2:6 0:2 |"
          "3:2 5:2 6:2 1':2 | 2':3 1':1 6:4 | 5:2 6:1 5:1 3:2 2:2 | 1:6 0:2",
          [1, 6, 1, 5, 1, 4, 5, 1]),
    "B": ("6:1 1':1 6:1 5:1 3:2 5:2 | 6:2 1':2 2':4 | 3':1 2':1 1':1 6:1 5:2 6:2 | 5:8 |"
          "3:1 5:1 6:1 5:1 3:2 2:2 | 1:2 2:2 3:4 | 2:2 3:2 5:2 3:2 | 2:8",
          [6, 4, 1, 5, 1, 4, 5, 5]),
    "B2": ("6:1 1':1 6:1 5:1 3:2 5:2 | 6:2 1':2 2':4 | 3':1 2':1 1':1 6:1 5:2 6:2 | 5:8 |"
           "3:1 5:1 6:1 5:1 3:2 2:2 | 1:2 2:2 3:4 | 2:2 3:1 2:1 6,:2 2:2 | 1:8",
           [6, 4, 1, 5, 1, 4, 5, 1]),
}


def song():
    track = Track(120)
    tonic, bass = 67, 55  # G4 and G3
    lead, zither = 0, 1
    header_events(track, "song", 92, {lead: PIANO, zither: KOTO})
    plucks = [0, 12, 7, 12, 19, 12, 7, 12]

    def section(tick, name, velocity=86):
        phrase, roots = SONG_SECTIONS[name]
        check_bars(phrase, roots)
        arpeggio(track, tick, zither, bass, roots, plucks, 50)
        return melody(track, tick, lead, tonic, phrase, velocity, legato=0.85)

    tick = arpeggio(track, 0, zither, bass, [1, 5], plucks, 56)
    for name in ("A", "B", "A", "B2"):
        tick = section(tick, name)
    track.program(tick, lead, FLUTE)
    tick = section(tick, "A", velocity=80)
    arpeggio(track, tick, zither, bass, [4, 1], plucks, 44)
    melody(track, tick, lead, tonic, "5:4 3:4 | 1:8", 76)
    return smf(track)


def main():
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    (folder / "editor.mid").write_bytes(editor_tune())
    (folder / "song.mid").write_bytes(song())


if __name__ == "__main__":
    main()
