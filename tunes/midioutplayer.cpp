#include "tunes/midioutplayer.h"

#include <utility>

namespace morvane {

MidiOutTunePlayer::MidiOutTunePlayer(std::unique_ptr<MidiOutput> output)
    : m_output(std::move(output))
{
}

MidiOutTunePlayer::~MidiOutTunePlayer()
{
    quit();
}

void MidiOutTunePlayer::startTune(const QByteArray& midi, std::uint64_t generation)
{
    auto events = readMidiFile(midi);
    // A stop() or another tune that comes while the output opens is taken up by the worker
    // before any message of this one goes out.
    if (events && !events->empty() && isCurrent(generation) && m_output->open()) {
        m_tune = Tune{std::move(*events), 0, Clock::now(), generation};
        return;
    }
    finished(generation);
}

// Sends what is due with the lock held, so that a stop() or a new tune, which take it, cannot
// return while a message of this tune is still to go out.
void MidiOutTunePlayer::look(std::unique_lock<std::mutex>& lock)
{
    sendDue();
    if (m_tune->next == m_tune->events.size()) {
        finishedLocked(m_tune->generation);
        lock.unlock();
        endTune();
        lock.lock();
    }
}

MidiOutTunePlayer::Clock::time_point MidiOutTunePlayer::nextLook() const
{
    return m_tune->start + std::chrono::microseconds(m_tune->events[m_tune->next].microseconds);
}

// Everything due by now, in the file's order; what a late wake-up missed goes out at once.
void MidiOutTunePlayer::sendDue()
{
    const Clock::time_point now = Clock::now();
    for (; m_tune->next < m_tune->events.size() && nextLook() <= now; ++m_tune->next) {
        m_output->send(m_tune->events[m_tune->next].message);
    }
}

void MidiOutTunePlayer::endTune()
{
    if (m_tune) {
        m_tune.reset();
        m_output->close();
    }
}

} // namespace morvane
