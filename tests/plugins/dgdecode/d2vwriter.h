#pragma once

// The tests' own small indexer: it walks an MPEG-2 program stream's packs, a transport stream's
// video packets or a bare elementary stream, follows the video for sequence, group and picture
// headers and picture coding extensions, and writes a DVD project file (.d2v, version 16) as the
// format is documented, one data line per group of pictures with the position its sequence
// header starts at: the pack it starts in (program stream), the transport packet that begins
// the PES packet it is in (transport stream), or its own first byte (elementary stream).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace morvane::test::d2v {

struct Stream
{
    QStringList files; // read one after the other, as one stream
    QStringList names; // as written in the project; empty: `files` as they are
    int fieldOperation = 0;
    QString frameRate; // the Frame_Rate line's value; empty: from the sequence header
    QString clipping = QStringLiteral("0,0,0,0");
    // Transport stream: each data line points at the PES packet's start code inside its
    // transport packet (as "the packet containing the picture" may also be read), not at the
    // transport packet's first byte.
    bool atPesHeader = false;
    int pid = -1; // the transport stream's video PID; -1: the first one with video
};

// What the indexer saw, for the tests' expectations.
struct Index
{
    QByteArray project; // the .d2v's text
    int width = 0;
    int height = 0;
    int pictures = 0;
    QList<bool> repeatFirst; // each picture's repeat_first_field, in display order
    QList<bool> topFirst;
    int groups = 0;
    int openGroups = 0; // with B pictures shown before their group's first picture
    int streamType = 0; // as written: 0 elementary, 1 program, 2 transport
};

// Empty `project` when a file cannot be read or holds no group of pictures.
Index index(const Stream& stream);

} // namespace morvane::test::d2v
