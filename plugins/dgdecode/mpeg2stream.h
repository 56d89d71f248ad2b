#pragma once

// The MPEG-1/2 video of a DVD project's source files, read as one stream (the files one after
// the other, as the indexer read them) and decoded with libavcodec. A picture is found by its
// number in the project: decoding starts at its group's position (or the group's before, for
// the pictures at an open group's head that lean on it), so a far seek costs one group or two,
// and pictures already decoded nearby are kept for stepping back and for mixed-field frames.

#include "plugins/dgdecode/d2vproject.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVFrame;
struct AVFormatContext;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;

namespace morvane::plugins {

using PictureRef = std::shared_ptr<const AVFrame>;

class Mpeg2Stream
{
public:
    // Opens the files and checks that every data line's position lies inside its file and that
    // the stream is MPEG-1/2 video of the project's size. Throws SourceError.
    explicit Mpeg2Stream(const D2vProject& project);
    ~Mpeg2Stream();
    Mpeg2Stream(const Mpeg2Stream&) = delete;
    Mpeg2Stream& operator=(const Mpeg2Stream&) = delete;

    // 4:2:0 (true) or 4:2:2 (false) planes.
    bool is420() const { return m_is420; }
    // Picture n (0 .. pictureCount-1, display order). A picture the stream cannot give (a damaged
    // or cut-off group) is replaced by the nearest one of its group that decoded. Throws
    // SourceError when none did.
    PictureRef picture(int n);

private:
    struct Source;
    struct Scan;

    void release();
    void openFiles();
    void openDemuxer();
    int videoStream() const;
    void checkPositions() const;
    void openDecoder();
    int groupOf(int picture) const;
    void seekTo(int group);
    bool decodeUntil(int picture, int lastGroup);
    void feed(AVPacket* packet);
    void receive();
    void keep(int picture, const AVFrame* frame);
    PictureRef nearestOfGroup(int picture) const;

    const D2vProject& m_project;
    std::vector<std::unique_ptr<Source>> m_sources;
    std::int64_t m_size = 0; // of all files together
    std::int64_t m_at = 0;   // where the demuxer reads, over all files
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVFrame* m_frame = nullptr;
    int m_videoStream = -1;
    bool m_is420 = true;

    // Where decoding stands: the group of the packets being read (-1 before the first group
    // header after a seek), the group the seek went to and its first picture's temporal
    // reference, so that an open group's leading pictures, which need the group before, are not
    // taken when decoding began at their own group.
    int m_group = -1;
    int m_seekGroup = -1;
    bool m_groupClosed = false;
    int m_firstReference = -1;
    bool m_ended = true; // no seek yet, the stream's end drained, or a packet left out
    int m_target = 0;

    std::map<int, PictureRef> m_pictures;
    std::mutex m_lock;
};

} // namespace morvane::plugins
