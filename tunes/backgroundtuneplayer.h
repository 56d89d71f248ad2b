#pragma once

#include "tunes/tuneplayer.h"

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace morvane {

// What every tune player shares: play() and stop() hand a request to one worker thread, started
// by the first play(), and return at once; the worker ends the old tune and starts the new one.
// Only the latest request counts.
//
// isPlaying() is true from play() until the tune ends or is stopped, and turns false as soon as
// the tune turns out not to be playable (startTune() calls finished()).
class BackgroundTunePlayer : public TunePlayer
{
public:
    BackgroundTunePlayer() = default;
    ~BackgroundTunePlayer() override;
    BackgroundTunePlayer(const BackgroundTunePlayer&) = delete;
    BackgroundTunePlayer& operator=(const BackgroundTunePlayer&) = delete;

    void play(const QByteArray& midi) final;
    void stop() final;
    bool isPlaying() const final;

protected:
    using Clock = std::chrono::steady_clock;

    // Ends the worker. A derived destructor calls it first: the worker calls the hooks below,
    // which use the derived player's members.
    void quit();

    // The worker's hooks. startTune() and endTune() run without the lock; look() runs with it
    // held and may let it go and take it again.
    virtual void startTune(const QByteArray& midi, std::uint64_t generation) = 0;
    virtual void endTune() = 0;
    virtual bool hasTune() const = 0;
    // When the worker next looks at the playing tune, and what it does then.
    virtual Clock::time_point nextLook() const = 0;
    virtual void look(std::unique_lock<std::mutex>& lock) = 0;

    // Whether no stop() or other tune has come since the request `generation`.
    bool isCurrent(std::uint64_t generation) const;
    // The tune of request `generation` is over (or never began): it no longer plays, unless
    // another has been asked for since. The second form is for look(), which holds the lock.
    void finished(std::uint64_t generation);
    void finishedLocked(std::uint64_t generation);

private:
    void request(const QByteArray& midi);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<QByteArray> m_request; // a tune to start, or an empty one to stop
    std::uint64_t m_generation = 0;      // counts play() and stop() calls
    bool m_playing = false;
    bool m_quit = false;
    std::thread m_worker;
};

} // namespace morvane
