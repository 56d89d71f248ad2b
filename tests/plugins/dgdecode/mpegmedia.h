#pragma once

// DVD-like MPEG-2 program streams for MPEG2Source's tests and benchmark, made with ffmpeg from
// numbered pictures (testmedia.h): progressive, interlaced, and soft-telecined film, whose 3:2
// pulldown flags ffmpeg cannot write, so they are set here in the elementary stream's picture
// coding extensions before it is muxed. Their video also goes, as it is, into a transport stream
// or a bare elementary stream.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace morvane::test::mpeg {

enum class Kind {
    Progressive, // 25 fps, 100 pictures, open groups of 12 with B pictures
    Interlaced,  // the same, coded as interlaced frames, top field first
    Chroma422,   // the progressive one in 4:2:2 (the 4:2:2 profile)
    Pulldown,    // 40 film pictures at 30000/1001 in groups of 10, repeat_first_field in the 3:2
                 // pattern
    Bench,       // NTSC DVD-like: 30000/1001, interlaced, closed groups of 15, a DVD's bit rate
};

inline constexpr int pulldownPictures = 40;

// Writes the program stream (2048-byte packs) to `path`, `width` x `height` (the numbered
// pictures are read at testmedia's 320x240; other sizes are for the benchmark) and `pictures`
// long; empty on success, else what went wrong.
QString make(Kind kind, const QString& path, int width = 320, int height = 240, int pictures = 100);

// The video of the program streams `from` copied, unchanged, into `to` as a transport stream
// ("mpegts"; 192-byte packets when `to` ends in .m2ts), each in its own PID in the order given,
// or as a bare elementary stream ("mpeg2video", one input); empty on success, else what went
// wrong.
QString rewrap(const QStringList& from, const QString& to, const QString& format);

// The 3:2 pattern on an elementary stream: picture i of every four gets the flags
// (top_field_first, repeat_first_field) = (1,1), (0,0), (0,1), (1,0) in coded order, which is
// display order here (no B pictures), and the sequence is marked interlaced so that the flags
// count. Returns the stream with its flags set.
QByteArray withPulldownFlags(QByteArray elementary);

} // namespace morvane::test::mpeg
