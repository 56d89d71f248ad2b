#pragma once

// Clips for the source plug-in's tests, made at test time with ffmpeg: every picture shows its
// own number as sixteen columns of black (0) and white (1), bit 0 leftmost, under a white band
// across the top, so that a test reads which picture it got, and that it is upright, from a few
// pixels; the sound is a tone whose phase tells which sample it
// is.

#include <QString>

namespace morvane::test::media {

inline constexpr int width = 320;
inline constexpr int height = 240;
inline constexpr int columnWidth = width / 16;
inline constexpr int bandHeight = 40; // the white band across the top
// Where to read: the band, and the columns below it.
inline constexpr int bandRow = bandHeight / 2;
inline constexpr int numberRow = height / 2;
inline constexpr int fps = 25;
inline constexpr int seconds = 4;
inline constexpr int frames = fps * seconds;
inline constexpr int sampleRate = 48000;
inline constexpr int channels = 2;
// 441 Hz: a frame's 1920 samples are 17.64 periods, so the tone's phase differs from one frame
// to the next and a sound that missed a seek shows.
inline constexpr double toneHz = 441;
inline constexpr double toneAmplitude = 0.5;
inline constexpr int darkGrey = 40;   // FullRangeGreys' left half
inline constexpr int lightGrey = 200; // and its right half

enum class Kind {
    H264Aac,  // .mp4
    MjpegPcm, // .avi
    // .mkv, no sound: pictures 0-9 last 0.1 s each, pictures 10-29 0.04 s each (1.8 s in all)
    Variable,
    // .avi, no sound: one second of 64x48 MJPEG in JPEG's full range (yuvj420p), the left half
    // grey 40 and the right half grey 200, as cameras write it
    FullRangeGreys,
};

// The tone at sample i (the same on both channels).
double tone(qint64 i);

// ffmpeg's lavfi input for `length` seconds of numbered pictures at `rate`, as the clips show.
QString numberedPictures(const QString& rate, double length);

// Writes the clip to `path`; empty on success, else what went wrong (ffmpeg's last words).
QString make(Kind kind, const QString& path);

// The picture number that the grey values (0-255) of its columns' centres, read left to right,
// spell, with the grey of the band's first column first; -1 when the band is not white or a
// column is neither near black nor near white.
int numberFromGreys(const QList<int>& bandAndColumns);

} // namespace morvane::test::media
