#include "ui/midioutplayer.h"

#include <system_error>
#include <utility>

namespace morvane {

MidiOutTunePlayer::MidiOutTunePlayer(std::unique_ptr<MidiOutput> output)
    : m_output(std::move(output))
{
}

MidiOutTunePlayer::~MidiOutTunePlayer()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void MidiOutTunePlayer::play(const QByteArray& midi)
{
    if (midi.isEmpty()) {
        stop();
        return;
    }
    request(midi);
}

void MidiOutTunePlayer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_playing) {
            return;
        }
    }
    request({});
}

bool MidiOutTunePlayer::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

// Hands the worker a tune, or an empty one to stop, and returns at once: reading the file and
// opening the output happen there. Only the latest request counts.
void MidiOutTunePlayer::request(const QByteArray& midi)
{
    {
        std::lock_guard lock(m_mutex);
        m_request = midi;
        ++m_generation;
        m_playing = !midi.isEmpty();
        if (!m_worker.joinable()) {
            try {
                m_worker = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                m_request.reset();
                m_playing = false;
            }
        }
    }
    m_wake.notify_one();
}

void MidiOutTunePlayer::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_request) {
            const QByteArray midi = *std::exchange(m_request, std::nullopt);
            const std::uint64_t generation = m_generation;
            lock.unlock();
            endTune();
            if (!midi.isEmpty()) {
                start(midi, generation);
            }
            lock.lock();
        } else if (!m_tune) {
            m_wake.wait(lock);
        } else if (!m_wake.wait_until(lock, nextDue(),
                                      [this] { return m_quit || m_request.has_value(); })) {
            // Sent with the lock held, so that a stop() or a new tune, which take it, cannot
            // return while a message of this tune is still to go out.
            sendDue();
            if (m_tune->next == m_tune->events.size()) {
                if (m_tune->generation == m_generation) {
                    m_playing = false;
                }
                lock.unlock();
                endTune();
                lock.lock();
            }
        }
    }
    lock.unlock();
    endTune();
}

void MidiOutTunePlayer::start(const QByteArray& midi, std::uint64_t generation)
{
    auto events = readMidiFile(midi);
    // A stop() or another tune that comes while the output opens is taken up by run() before
    // any message of this one goes out.
    if (events && !events->empty() && isCurrent(generation) && m_output->open()) {
        m_tune = Tune{std::move(*events), 0, Clock::now(), generation};
        return;
    }
    finished(generation);
}

bool MidiOutTunePlayer::isCurrent(std::uint64_t generation) const
{
    std::lock_guard lock(m_mutex);
    return generation == m_generation && !m_quit;
}

void MidiOutTunePlayer::finished(std::uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation) {
        m_playing = false;
    }
}

MidiOutTunePlayer::Clock::time_point MidiOutTunePlayer::nextDue() const
{
    return m_tune->start + std::chrono::microseconds(m_tune->events[m_tune->next].microseconds);
}

// Everything due by now, in the file's order; what a late wake-up missed goes out at once.
void MidiOutTunePlayer::sendDue()
{
    const Clock::time_point now = Clock::now();
    for (; m_tune->next < m_tune->events.size() && nextDue() <= now; ++m_tune->next) {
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
