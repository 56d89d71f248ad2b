// The tune reader on any bytes. Beyond "no crash, no sanitizer report": what it gives is in time
// order, within a day, and every message is a channel message whose data bytes are data bytes,
// with nothing in the fourth byte a MIDI output would send on.
#include "tests/fuzz/fuzzcheck.h"
#include "tunes/midifile.h"

using namespace morvane;

namespace {

bool wellFormed(std::uint32_t message)
{
    const std::uint32_t status = message & 0xFF;
    const std::uint32_t data1 = message >> 8 & 0xFF;
    const std::uint32_t data2 = message >> 16 & 0xFF;
    return status >= 0x80 && status <= 0xEF && data1 < 0x80 && data2 < 0x80 && message >> 24 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto events = readMidiFile(fuzz::bytesOf(data, size));
    if (!events)
        return 0;
    constexpr std::int64_t day = 24LL * 60 * 60 * 1000000;
    std::int64_t previous = 0;
    for (const MidiEvent& e : *events) {
        FUZZ_CHECK(e.microseconds >= previous && e.microseconds <= day);
        FUZZ_CHECK(wellFormed(e.message));
        previous = e.microseconds;
    }
    return 0;
}
