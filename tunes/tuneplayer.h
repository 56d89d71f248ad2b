#pragma once

#include <QByteArray>

namespace morvane {

// Plays a Standard MIDI file in the background. The windows use this interface, tests a double.
class TunePlayer
{
public:
    virtual ~TunePlayer() = default;
    // Plays the tune once, in the background; a new tune stops the old one.
    virtual void play(const QByteArray& midi) = 0;
    // Stops whatever plays; nothing when none.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace morvane
