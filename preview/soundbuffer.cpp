#include "preview/soundbuffer.h"

#include <algorithm>
#include <cstring>

namespace morvane::preview {

void SoundBuffer::reset(qint64 sample, int frameBytes)
{
    m_pcm.clear();
    m_consumed = 0;
    m_readAt = sample;
    m_frameBytes = std::max(frameBytes, 1);
}

qint64 SoundBuffer::buffered() const
{
    return (m_pcm.size() - m_consumed) / m_frameBytes;
}

qint64 SoundBuffer::read(char* out, qint64 frames)
{
    const qint64 taken = std::min(frames, buffered());
    const qsizetype bytes = taken * m_frameBytes;
    std::memcpy(out, m_pcm.constData() + m_consumed, static_cast<size_t>(bytes));
    m_consumed += bytes;
    m_readAt += taken;
    // Read bytes are dropped once they outweigh those left, so that moving what is left costs
    // no more than reading it did.
    if (m_consumed > m_pcm.size() / 2) {
        m_pcm.remove(0, m_consumed);
        m_consumed = 0;
    }
    return taken;
}

void SoundBuffer::append(qint64 from, const QByteArray& pcm)
{
    if (from != fillFrom())
        return;
    m_pcm += pcm.left(pcm.size() / m_frameBytes * m_frameBytes);
}

} // namespace morvane::preview
