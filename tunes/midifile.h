#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace morvane {

// One channel message of a tune (note on or off, program or control change, pitch bend, ...)
// packed as a MIDI output's short message takes it: status | data1 << 8 | data2 << 16.
struct MidiEvent
{
    std::int64_t microseconds = 0; // from the start of the tune
    std::uint32_t message = 0;

    friend bool operator==(const MidiEvent&, const MidiEvent&) = default;
};

// The channel messages of a Standard MIDI file of format 0 or 1 in the order they sound, the
// tracks of format 1 merged (at the same time, the earlier track first), timed by the file's
// tempo changes. Meta events other than tempo and system exclusive messages are left out.
//
// A file reads whole or not at all: truncated, with a chunk longer than the file, with a byte
// where none may be, timed in SMPTE frames rather than ticks per quarter note, of format 2, or
// lasting beyond a day, it gives nullopt. Nothing read is allocated by a length the file states.
std::optional<std::vector<MidiEvent>> readMidiFile(const QByteArray& bytes);

} // namespace morvane
