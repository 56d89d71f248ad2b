#include "tunes/midioutplayer.h"

#include <windows.h>
// Needs windows.h before it.
#include <mmsystem.h>

namespace morvane {
namespace {

// The MIDI mapper plays on the device the user chose, the built-in GS synthesizer unless they
// chose another.
class WinmmOutput : public MidiOutput
{
public:
    WinmmOutput() = default;
    ~WinmmOutput() override { close(); }
    WinmmOutput(const WinmmOutput&) = delete;
    WinmmOutput& operator=(const WinmmOutput&) = delete;

    bool open() override
    {
        HMIDIOUT handle = nullptr;
        if (midiOutOpen(&handle, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            return false;
        }
        m_handle = handle;
        // Windows wakes a waiting thread only every 15.6 ms unless a program asks for finer
        // timing: a tune timed that coarsely limps.
        m_fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
        return true;
    }

    void send(std::uint32_t message) override { midiOutShortMsg(m_handle, message); }

    void close() override
    {
        if (!m_handle) {
            return;
        }
        midiOutReset(m_handle); // every note off, on every channel
        midiOutClose(m_handle);
        m_handle = nullptr;
        if (m_fineTimer) {
            timeEndPeriod(1);
            m_fineTimer = false;
        }
    }

private:
    HMIDIOUT m_handle = nullptr;
    bool m_fineTimer = false;
};

} // namespace

std::unique_ptr<MidiOutput> windowsMidiOutput()
{
    return std::make_unique<WinmmOutput>();
}

} // namespace morvane
