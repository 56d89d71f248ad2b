#pragma once

#include <QElapsedTimer>
#include <algorithm>

namespace morvane::preview {

// When each frame is due, counted from the moment playing (re)started: frames are placed on one
// time line from that moment, so a late frame never pushes the later ones back.
class PlaybackClock
{
public:
    void setRate(unsigned numerator, unsigned denominator)
    {
        m_numerator = std::max(numerator, 1u);
        m_denominator = std::max(denominator, 1u);
    }

    // `frame` is on screen from now on.
    void start(int frame)
    {
        m_startFrame = frame;
        m_timer.start();
    }

    // The latest frame whose time has come.
    int dueFrame() const
    {
        const qint64 micros = m_timer.nsecsElapsed() / 1000;
        return m_startFrame + static_cast<int>(micros * m_numerator / (m_denominator * 1000000));
    }

    // Milliseconds until `frame` is due, rounded up so that a timer set to it never fires early;
    // negative when it is past.
    qint64 msecsUntil(int frame) const
    {
        const qint64 dueMicros = (frame - m_startFrame) * m_denominator * 1000000 / m_numerator;
        const qint64 left = dueMicros - m_timer.nsecsElapsed() / 1000;
        return left > 0 ? (left + 999) / 1000 : left / 1000;
    }

private:
    QElapsedTimer m_timer;
    int m_startFrame = 0;
    qint64 m_numerator = 25;
    qint64 m_denominator = 1;
};

} // namespace morvane::preview
