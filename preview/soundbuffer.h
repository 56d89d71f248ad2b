#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace morvane::preview {

// The clip's sound made ahead of the output, as PCM in the output's format: a run of sample frames
// from the place the output reads next. Not locked: its owner (Engine) guards it.
class SoundBuffer
{
public:
    // Empty, the next read from `sample` on; `frameBytes` is one output sample frame's size.
    void reset(qint64 sample, int frameBytes);
    // Up to `frames` sample frames from the read place on into `out`; returns how many there were.
    qint64 read(char* out, qint64 frames);
    // Where the sample frames still to be made start, and how many are made ahead.
    qint64 fillFrom() const { return m_readAt + buffered(); }
    qint64 buffered() const;
    // Sample frames made from `from` on; dropped unless they start where the run ends, since a
    // reset while they were being made has moved the place.
    void append(qint64 from, const QByteArray& pcm);

private:
    QByteArray m_pcm;
    qsizetype m_consumed = 0; // bytes of m_pcm already read
    qint64 m_readAt = 0;      // the sample frame the next read starts with
    int m_frameBytes = 1;
};

} // namespace morvane::preview
