#include "tunes/midifile.h"

#include <algorithm>
#include <utility>

namespace morvane {
namespace {

constexpr std::uint32_t headerId = 0x4D546864; // "MThd"
constexpr std::uint32_t trackId = 0x4D54726B;  // "MTrk"
constexpr std::uint32_t defaultTempo = 500000; // microseconds a quarter note: 120 a minute
constexpr std::int64_t longestTune = 24LL * 60 * 60 * 1000000;

// Reads from [from, to) of the file. Reading past the end fails, for good, and gives zeros.
class Bytes
{
public:
    Bytes(const QByteArray& data, qsizetype from, qsizetype to)
        : m_data(data), m_pos(from), m_end(to)
    {
    }
    bool atEnd() const { return m_pos >= m_end; }
    bool failed() const { return m_failed; }
    qsizetype position() const { return m_pos; }

    std::uint32_t byte()
    {
        if (m_failed || atEnd()) {
            m_failed = true;
            return 0;
        }
        return static_cast<std::uint8_t>(m_data[m_pos++]);
    }
    std::uint32_t bigEndian(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            value = value << 8 | byte();
        }
        return value;
    }
    // At most four bytes, as the format allows: a longer one is broken, not just large.
    std::uint32_t variableLength()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t b = byte();
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                return value;
            }
        }
        m_failed = true;
        return 0;
    }
    void skip(std::uint64_t count)
    {
        if (count > static_cast<std::uint64_t>(m_end - m_pos)) {
            m_failed = true;
            m_pos = m_end;
        } else {
            m_pos += static_cast<qsizetype>(count);
        }
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos;
    qsizetype m_end;
    bool m_failed = false;
};

struct TickedMessage
{
    std::uint64_t tick = 0;
    std::uint32_t message = 0;
};

struct TempoChange
{
    std::uint64_t tick = 0;
    std::uint32_t tempo = defaultTempo;
};

struct Ticked
{
    std::vector<TickedMessage> messages;
    std::vector<TempoChange> tempos;
};

bool hasTwoDataBytes(std::uint32_t status)
{
    const std::uint32_t kind = status & 0xF0;
    return kind != 0xC0 && kind != 0xD0; // program change and channel pressure have one
}

// A meta event or a system exclusive message, whose status byte has been read. Either ends
// running status.
bool readSkipped(Bytes& in, std::uint32_t status, std::uint64_t tick, Ticked& out, bool& ended)
{
    if (status == 0xFF) {
        const std::uint32_t type = in.byte();
        const std::uint32_t length = in.variableLength();
        if (type == 0x51 && length == 3) {
            out.tempos.push_back({tick, in.bigEndian(3)});
        } else {
            in.skip(length);
        }
        ended = type == 0x2F;
    } else {
        in.skip(in.variableLength());
    }
    return !in.failed();
}

bool readTrack(Bytes in, Ticked& out)
{
    std::uint64_t tick = 0;
    std::uint32_t runningStatus = 0;
    bool ended = false;
    while (!in.atEnd() && !ended) {
        tick += in.variableLength();
        std::uint32_t status = in.byte();
        std::uint32_t data1 = 0x80; // none yet
        if (status < 0x80) {
            data1 = status;
            status = runningStatus;
        }
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            if (!readSkipped(in, status, tick, out, ended)) {
                return false;
            }
            runningStatus = 0;
            continue;
        }
        if (status < 0x80 || status >= 0xF0) {
            return false; // a data byte with no status in force, or a message no file holds
        }
        runningStatus = status;
        if (data1 >= 0x80) {
            data1 = in.byte();
        }
        const std::uint32_t data2 = hasTwoDataBytes(status) ? in.byte() : 0;
        if (in.failed() || data1 >= 0x80 || data2 >= 0x80) {
            return false;
        }
        out.messages.push_back({tick, status | data1 << 8 | data2 << 16});
    }
    // A track may end with its chunk, without an end-of-track event: the length says where.
    return !in.failed();
}

// The time `ticks` after `from`, at `tempo`; nullopt beyond the longest tune. Exact, whatever
// the tick count, with no product that could overflow.
std::optional<std::int64_t> later(std::int64_t from, std::uint64_t ticks, std::uint32_t tempo,
                                  std::uint32_t division)
{
    const std::uint64_t quarters = ticks / division;
    if (tempo != 0 && quarters > static_cast<std::uint64_t>(longestTune) / tempo) {
        return std::nullopt;
    }
    const std::uint64_t part = ticks % division * tempo / division;
    const std::int64_t time = from + static_cast<std::int64_t>(quarters * tempo + part);
    return time <= longestTune ? std::optional(time) : std::nullopt;
}

std::optional<std::vector<MidiEvent>> timed(Ticked ticked, std::uint32_t division)
{
    // Stable: at the same tick the earlier track and the earlier event come first.
    const auto byTick = [](const auto& a, const auto& b) { return a.tick < b.tick; };
    std::stable_sort(ticked.messages.begin(), ticked.messages.end(), byTick);
    std::stable_sort(ticked.tempos.begin(), ticked.tempos.end(), byTick);

    std::vector<MidiEvent> events;
    events.reserve(ticked.messages.size());
    std::uint64_t segmentTick = 0;
    std::int64_t segmentStart = 0;
    std::uint32_t tempo = defaultTempo;
    auto change = ticked.tempos.cbegin();
    for (const TickedMessage& message : ticked.messages) {
        for (; change != ticked.tempos.cend() && change->tick <= message.tick; ++change) {
            const auto start = later(segmentStart, change->tick - segmentTick, tempo, division);
            if (!start) {
                return std::nullopt;
            }
            segmentStart = *start;
            segmentTick = change->tick;
            tempo = change->tempo;
        }
        const auto time = later(segmentStart, message.tick - segmentTick, tempo, division);
        if (!time) {
            return std::nullopt;
        }
        events.push_back({*time, message.message});
    }
    return events;
}

} // namespace

std::optional<std::vector<MidiEvent>> readMidiFile(const QByteArray& bytes)
{
    Bytes header(bytes, 0, bytes.size());
    const std::uint32_t id = header.bigEndian(4);
    const std::uint32_t headerLength = header.bigEndian(4);
    const std::uint32_t format = header.bigEndian(2);
    const std::uint32_t tracks = header.bigEndian(2);
    const std::uint32_t division = header.bigEndian(2);
    header.skip(headerLength >= 6 ? headerLength - 6 : 0);
    // Format 2 holds patterns to be played one by one as something else decides, not a tune;
    // a division with its top bit set counts SMPTE frames, which no tune of ours does.
    if (header.failed() || id != headerId || headerLength < 6 || format > 1 || tracks == 0 ||
        (format == 0 && tracks != 1) || division == 0 || (division & 0x8000)) {
        return std::nullopt;
    }

    Ticked ticked;
    qsizetype pos = header.position();
    for (std::uint32_t read = 0; read < tracks;) {
        Bytes chunk(bytes, pos, bytes.size());
        const std::uint32_t chunkId = chunk.bigEndian(4);
        const std::uint32_t length = chunk.bigEndian(4);
        const qsizetype body = chunk.position();
        if (chunk.failed() || length > static_cast<std::uint64_t>(bytes.size() - body)) {
            return std::nullopt;
        }
        const qsizetype end = body + static_cast<qsizetype>(length);
        if (chunkId == trackId) { // chunks of other kinds are for other readers
            if (!readTrack(Bytes(bytes, body, end), ticked)) {
                return std::nullopt;
            }
            ++read;
        }
        pos = end;
    }
    return timed(std::move(ticked), division);
}

} // namespace morvane
