#pragma once

// Standard MIDI files made byte by byte, small enough to read in a test.

#include <QByteArray>
#include <QByteArrayList>
#include <QtEndian>

namespace smf {

inline QByteArray bigEndian32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// A chunk of the given kind around `body`, by default stating its true length.
inline QByteArray chunk(const QByteArray& id, const QByteArray& body, qint64 statedLength = -1)
{
    const auto length = static_cast<quint32>(statedLength < 0 ? body.size() : statedLength);
    return id + bigEndian32(length) + body;
}

// A file of the given format and division with a track chunk for each hex text ("00 90 3c 40",
// spaces ignored).
inline QByteArray file(int format, const QByteArrayList& hexTracks, int division = 96)
{
    QByteArray header(6, '\0');
    qToBigEndian(static_cast<quint16>(format), header.data());
    qToBigEndian(static_cast<quint16>(hexTracks.size()), header.data() + 2);
    qToBigEndian(static_cast<quint16>(division), header.data() + 4);
    QByteArray bytes = chunk("MThd", header);
    for (const QByteArray& track : hexTracks)
        bytes += chunk("MTrk", QByteArray::fromHex(track));
    return bytes;
}

} // namespace smf
