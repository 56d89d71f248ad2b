#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace morvane::vsfilter {

// One subtitle in the form libass takes a chunk of a track in: "ReadOrder, Layer, Style, Name,
// MarginL, MarginR, MarginV, Effect, Text", with its times in milliseconds, which keep SubRip's
// precision (an ASS time has centiseconds only).
struct SubtitleEvent
{
    qint64 startMs = 0;
    qint64 durationMs = 0;
    QByteArray chunk;
};

// A text subtitle file read: either a whole ASS or SSA script, which libass reads as it is, or
// the events of another format, shown with the default style.
struct TextSubtitles
{
    bool isAssScript = false;
    QByteArray assScript;
    std::vector<SubtitleEvent> events;
};

// Reads UTF-8 subtitle text of any text format that FFmpeg reads. `fileName` helps tell the
// format (its extension); `fps` is the frame rate of frame-based formats such as MicroDVD that
// do not name one themselves. Returns an empty text on success, else what is wrong with the file.
QString readTextSubtitles(const QByteArray& utf8, const QString& fileName, double fps,
                          TextSubtitles& subtitles);

} // namespace morvane::vsfilter
