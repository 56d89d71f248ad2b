/*
 * Passes play and stop requests from callers to one worker thread, which starts and ends tunes
 * through the derived player's hooks. One mutex guards the pending request, the generation count,
 * the playing flag and the quit flag; the condition variable wakes the worker when any of them
 * changes. The worker sleeps until a request or quit arrives, or, while a tune exists, until
 * nextLook().
 */
#include "tunes/backgroundtuneplayer.h"

#include <system_error>
#include <utility>

namespace morvane {

BackgroundTunePlayer::~BackgroundTunePlayer()
{
    quit();
}

// The flag is set under the lock but the join happens after it is released, so the worker can take
// the lock, see m_quit and leave its loop.
void BackgroundTunePlayer::quit()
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

void BackgroundTunePlayer::play(const QByteArray& midi)
{
    if (midi.isEmpty()) {
        stop();
        return;
    }
    request(midi);
}

void BackgroundTunePlayer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Nothing plays, so no request is queued and the generation stays as it was.
        if (!m_playing) {
            return;
        }
    }
    request({});
}

bool BackgroundTunePlayer::isPlaying() const
{
    std::lock_guard lock(m_mutex);
    return m_playing;
}

void BackgroundTunePlayer::request(const QByteArray& midi)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_quit) {
            return;
        }
        m_request = midi;
        // Raising the generation makes isCurrent() false for every earlier request, so an old
        // tune's hooks can tell they were overtaken.
        ++m_generation;
        m_playing = !midi.isEmpty();
        if (!m_worker.joinable()) {
            // If the thread cannot start, the request is dropped and isPlaying() stays false;
            // m_worker stays unjoinable, so the next request tries again.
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

void BackgroundTunePlayer::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_request) {
            // The request and its generation are read under the same lock, which pairs the tune
            // with the request that asked for it.
            const QByteArray midi = *std::exchange(m_request, std::nullopt);
            const std::uint64_t generation = m_generation;
            lock.unlock();
            endTune();
            if (!midi.isEmpty()) {
                startTune(midi, generation);
            }
            lock.lock();
        } else if (!hasTune()) {
            m_wake.wait(lock);
        } else if (!m_wake.wait_until(lock, nextLook(),
                                      [this] { return m_quit || m_request.has_value(); })) {
            look(lock);
        }
    }
    lock.unlock();
    endTune();
}

bool BackgroundTunePlayer::isCurrent(std::uint64_t generation) const
{
    std::lock_guard lock(m_mutex);
    return generation == m_generation && !m_quit;
}

void BackgroundTunePlayer::finished(std::uint64_t generation)
{
    std::lock_guard lock(m_mutex);
    finishedLocked(generation);
}

void BackgroundTunePlayer::finishedLocked(std::uint64_t generation)
{
    // A tune of generation 3 ending after play() made it 4 leaves m_playing true for the newer
    // tune.
    if (generation == m_generation) {
        m_playing = false;
    }
}

} // namespace morvane
