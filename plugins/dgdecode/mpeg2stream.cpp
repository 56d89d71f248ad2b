#include "plugins/dgdecode/mpeg2stream.h"

#include "plugins/dgdecode/sourceerror.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace morvane::plugins {

namespace {

// Pictures kept around the one asked for: more than a DVD group holds (at most 18 in NTSC, 15
// in PAL), so stepping back through a group and two groups' mixed-field frames decode once.
constexpr size_t keptPictures = 24;
constexpr int ioBufferSize = 64 * 1024;
constexpr int maxPacketsBeforeGroup = 4096;

constexpr int pictureStartCode = 0x00;
constexpr int groupStartCode = 0xb8;
constexpr int bPicture = 3;
constexpr int firstSliceCode = 0x01;
constexpr int lastSliceCode = 0xaf;

// A packet's tag, carried through the decoder in its pts: the group, the picture's temporal
// reference (its display place in the group) and whether it must not be taken.
std::int64_t tagOf(int group, int reference, bool untrusted)
{
    return (std::int64_t(group) << 12) | (std::int64_t(reference) << 1) | (untrusted ? 1 : 0);
}

std::string sizeText(std::int64_t bytes)
{
    return std::to_string(bytes) + " 字节";
}

void freeFrame(const AVFrame* frame)
{
    AVFrame* owned = const_cast<AVFrame*>(frame);
    av_frame_free(&owned);
}

} // namespace

struct Mpeg2Stream::Source
{
    std::string path;
    std::FILE* file = nullptr;
    std::int64_t start = 0; // over all files
    std::int64_t size = 0;
    ~Source()
    {
        if (file)
            std::fclose(file);
    }
};

// What the demuxer's packet holds of the headers that matter here.
struct Mpeg2Stream::Scan
{
    bool groupHeader = false;
    bool closedGroup = false;
    int reference = -1; // of the first picture header
    int type = 0;       // 1 I, 2 P, 3 B

    explicit Scan(const AVPacket& packet)
    {
        const std::uint8_t* data = packet.data;
        const std::uint8_t* end = packet.data + packet.size;
        // The headers come before the picture's slices; a picture's tens of kilobytes of slices
        // are not searched. A packet that starts inside the picture before (after a seek) has
        // slices first, so the search stops only at a slice after the picture header.
        while (end - data > 8) {
            const auto* one =
                static_cast<const std::uint8_t*>(std::memchr(data + 2, 1, end - data - 6));
            if (!one)
                break;
            if (one[-1] != 0 || one[-2] != 0) {
                data = one - 1;
                continue;
            }
            const int code = one[1];
            const std::uint8_t* body = one + 2;
            if (code == groupStartCode) {
                groupHeader = true;
                // After the 25-bit time code: closed_gop, then broken_link.
                closedGroup = (body[3] & 0x40) != 0;
            } else if (code == pictureStartCode && reference < 0) {
                reference = (body[0] << 2) | (body[1] >> 6);
                type = (body[1] >> 3) & 7;
            } else if (code >= firstSliceCode && code <= lastSliceCode && reference >= 0) {
                break;
            }
            data = one - 1;
        }
    }
};

Mpeg2Stream::Mpeg2Stream(const D2vProject& project) : m_project(project)
{
    // The preview has nowhere to show FFmpeg's console messages; faults come as SourceError.
    av_log_set_level(AV_LOG_QUIET);
    try {
        openFiles();
        openDemuxer();
        checkPositions();
        openDecoder();
        // The first picture shows that the stream decodes and has the project's size.
        const PictureRef first = picture(0);
        if (first->format != AV_PIX_FMT_YUV420P && first->format != AV_PIX_FMT_YUV422P)
            throw SourceError(std::string("视频的像素格式 ") +
                              (av_get_pix_fmt_name(AVPixelFormat(first->format))
                                   ? av_get_pix_fmt_name(AVPixelFormat(first->format))
                                   : "?") +
                              " 不是 4:2:0 或 4:2:2");
        m_is420 = first->format == AV_PIX_FMT_YUV420P;
        if (first->width != project.width || first->height != project.height)
            throw SourceError("工程文件的画面尺寸 " + std::to_string(project.width) + "x" +
                              std::to_string(project.height) + " 与视频的 " +
                              std::to_string(first->width) + "x" + std::to_string(first->height) +
                              " 不符");
    } catch (...) {
        release();
        throw;
    }
}

Mpeg2Stream::~Mpeg2Stream()
{
    release();
}

void Mpeg2Stream::release()
{
    m_pictures.clear();
    av_frame_free(&m_frame);
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_sources.clear();
}

void Mpeg2Stream::openFiles()
{
    for (const std::string& path : m_project.files) {
        auto source = std::make_unique<Source>();
        source->path = path;
        struct stat info
        {
        };
        if (::stat(path.c_str(), &info) != 0)
            throw SourceError("源文件 \"" + path + "\" 不存在");
        if (S_ISDIR(info.st_mode))
            throw SourceError("源文件 \"" + path + "\" 是一个文件夹");
        source->file = std::fopen(path.c_str(), "rb");
        if (!source->file)
            throw SourceError("源文件 \"" + path + "\" 无法读取");
        source->start = m_size;
        source->size = info.st_size;
        m_size += info.st_size;
        m_sources.push_back(std::move(source));
    }
}

void Mpeg2Stream::checkPositions() const
{
    for (const PictureGroup& group : m_project.groups) {
        const Source& source = *m_sources[static_cast<size_t>(group.file)];
        if (group.position >= source.size)
            throw SourceError("源文件 \"" + source.path + "\" 比工程文件所说的短：第 " +
                              std::to_string(group.line) + " 行的图像组从第 " +
                              std::to_string(group.position) + " 字节开始，文件只有 " +
                              sizeText(source.size));
    }
}

void Mpeg2Stream::openDemuxer()
{
    const auto read = [](void* opaque, std::uint8_t* buffer, int size) -> int {
        auto* self = static_cast<Mpeg2Stream*>(opaque);
        int done = 0;
        while (done < size && self->m_at < self->m_size) {
            const auto source =
                std::find_if(self->m_sources.begin(), self->m_sources.end(),
                             [&](const auto& s) { return self->m_at < s->start + s->size; });
            Source& file = **source;
            const std::int64_t offset = self->m_at - file.start;
            if (std::fseek(file.file, static_cast<long>(offset), SEEK_SET) != 0)
                break;
            const size_t want =
                static_cast<size_t>(std::min<std::int64_t>(size - done, file.size - offset));
            const size_t got = std::fread(buffer + done, 1, want, file.file);
            done += static_cast<int>(got);
            self->m_at += static_cast<std::int64_t>(got);
            if (got < want)
                break; // the file shrank since it was opened
        }
        return done > 0 ? done : AVERROR_EOF;
    };
    const auto seek = [](void* opaque, std::int64_t offset, int whence) -> std::int64_t {
        auto* self = static_cast<Mpeg2Stream*>(opaque);
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return self->m_size;
        case SEEK_SET:
            break;
        case SEEK_CUR:
            offset += self->m_at;
            break;
        case SEEK_END:
            offset += self->m_size;
            break;
        default:
            return -1;
        }
        if (offset < 0 || offset > self->m_size)
            return -1;
        self->m_at = offset;
        return offset;
    };
    auto* buffer = static_cast<unsigned char*>(av_malloc(ioBufferSize));
    m_io = avio_alloc_context(buffer, ioBufferSize, 0, this, +read, nullptr, +seek);
    m_format = avformat_alloc_context();
    if (!buffer || !m_io || !m_format)
        throw SourceError("内存不足");
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const char* names[] = {"mpegvideo", "mpeg", "mpegts"};
    const AVInputFormat* format = av_find_input_format(names[m_project.streamType]);
    if (avformat_open_input(&m_format, nullptr, format, nullptr) < 0)
        throw SourceError("源文件不是工程文件所说的 MPEG 流");
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        throw SourceError("源文件里没有 MPEG 视频");
    const int video = videoStream();
    const AVCodecID codec = m_format->streams[video]->codecpar->codec_id;
    if (codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO)
        throw SourceError(std::string("源文件的视频是 ") + avcodec_get_name(codec) +
                          "，不是 MPEG-1/2 视频");
    m_videoStream = video;
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        m_format->streams[i]->discard = int(i) == video ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
}

// A transport stream may carry more than one video (a broadcast's programs); the project names
// the PID it indexed, and another video would give other pictures under its data lines.
int Mpeg2Stream::videoStream() const
{
    if (m_project.streamType != 2 || m_project.videoPid < 0) {
        const int best = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (best < 0)
            throw SourceError("源文件里没有 MPEG 视频");
        return best;
    }
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVStream* stream = m_format->streams[i];
        if (stream->id == m_project.videoPid && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            return static_cast<int>(i);
    }
    char pid[16];
    std::snprintf(pid, sizeof pid, "0x%x", unsigned(m_project.videoPid));
    throw SourceError(std::string("源文件里没有工程文件所说的视频（PID ") + pid + "）");
}

void Mpeg2Stream::openDecoder()
{
    const AVCodecParameters* parameters = m_format->streams[m_videoStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    m_decoder = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    if (!codec || !m_decoder || !m_frame ||
        avcodec_parameters_to_context(m_decoder, parameters) < 0)
        throw SourceError("无法准备 MPEG 解码器");
    // One thread: the least processor time per picture, which is what a preview and the
    // encoder behind it share; a DVD picture decodes in a millisecond or two.
    m_decoder->thread_count = 1;
    if (avcodec_open2(m_decoder, codec, nullptr) < 0)
        throw SourceError("无法打开 MPEG 解码器");
}

int Mpeg2Stream::groupOf(int picture) const
{
    const auto& groups = m_project.groups;
    const auto after =
        std::upper_bound(groups.begin(), groups.end(), picture,
                         [](int n, const PictureGroup& group) { return n < group.firstPicture; });
    return static_cast<int>(after - groups.begin()) - 1;
}

void Mpeg2Stream::seekTo(int group)
{
    const PictureGroup& where = m_project.groups[static_cast<size_t>(group)];
    std::int64_t inFile = where.position;
    // A transport stream is read in whole packets from the file's start; a position inside one
    // (an indexer may give the PES header's start code there) would make the demuxer resync at
    // the next packet and lose the sequence and group headers this one carries.
    if (m_project.streamType == 2)
        inFile -= inFile % m_project.transportPacketSize;
    const std::int64_t position = m_sources[static_cast<size_t>(where.file)]->start + inFile;
    if (av_seek_frame(m_format, -1, position, AVSEEK_FLAG_BYTE) < 0)
        throw SourceError("无法定位到工程文件第 " + std::to_string(where.line) + " 行所说的位置");
    avcodec_flush_buffers(m_decoder);
    m_group = -1;
    m_seekGroup = group;
    m_firstReference = -1;
    m_ended = false;
}

void Mpeg2Stream::keep(int picture, const AVFrame* frame)
{
    AVFrame* copy = av_frame_clone(frame);
    if (!copy)
        throw SourceError("内存不足");
    m_pictures[picture] = PictureRef(copy, freeFrame);
    while (m_pictures.size() > keptPictures) {
        // The one farthest from the picture asked for goes.
        const auto first = m_pictures.begin();
        const auto last = std::prev(m_pictures.end());
        m_pictures.erase(m_target - first->first > last->first - m_target ? first : last);
    }
}

void Mpeg2Stream::receive()
{
    const auto& groups = m_project.groups;
    while (avcodec_receive_frame(m_decoder, m_frame) == 0) {
        const std::int64_t tag = m_frame->pts;
        const bool untrusted = tag == AV_NOPTS_VALUE || (tag & 1) != 0;
        const std::int64_t group = tag >> 12;
        const int reference = static_cast<int>((tag >> 1) & 0x7ff);
        if (!untrusted && group >= 0 && group < std::int64_t(groups.size()) &&
            reference < int(groups[size_t(group)].pictures.size()))
            keep(groups[size_t(group)].firstPicture + reference, m_frame);
        av_frame_unref(m_frame);
    }
}

// Hands the packet to the decoder, tagged with its group and place, once a group has begun.
void Mpeg2Stream::feed(AVPacket* packet)
{
    const Scan scan(*packet);
    if (m_group < 0) {
        if (!scan.groupHeader)
            return; // the tail of a picture before the group's start
        m_group = m_seekGroup;
    } else if (scan.groupHeader) {
        ++m_group;
    }
    if (scan.groupHeader) {
        m_groupClosed = scan.closedGroup;
        m_firstReference = scan.reference;
    }
    // A B picture shown before its group's first picture leans on the group before; when
    // decoding began at its own group, that one was never decoded.
    const bool untrusted = m_group == m_seekGroup && !m_groupClosed && scan.type == bPicture &&
                           scan.reference < m_firstReference;
    packet->pts = tagOf(m_group, std::max(0, scan.reference), untrusted || scan.reference < 0);
    packet->dts = AV_NOPTS_VALUE;
    if (avcodec_send_packet(m_decoder, packet) == 0)
        receive();
}

// Decodes on from where decoding stands until `picture` is kept, the packets are past
// `lastGroup`, or the stream ends. True when the picture is kept.
bool Mpeg2Stream::decodeUntil(int picture, int lastGroup)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        throw SourceError("内存不足");
    int unplaced = 0; // packets read since the seek without a group header
    while (!m_pictures.count(picture) && !m_ended) {
        // A position that points nowhere near a group header (a project made for another
        // stream) ends the search instead of reading a DVD's gigabytes.
        if (m_group < 0 && ++unplaced > maxPacketsBeforeGroup) {
            m_ended = true;
            break;
        }
        const int status = av_read_frame(m_format, packet);
        if (status < 0) {
            avcodec_send_packet(m_decoder, nullptr);
            receive();
            m_ended = true;
            break;
        }
        if (packet->stream_index == m_videoStream) {
            // Past the group wanted: its last picture came out with the next group's first
            // packet, already fed.
            if (m_group > lastGroup) {
                // This packet is not handed on, so decoding cannot simply go on from here.
                m_ended = true;
                av_packet_unref(packet);
                break;
            }
            feed(packet);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return m_pictures.count(picture) != 0;
}

PictureRef Mpeg2Stream::nearestOfGroup(int picture) const
{
    const PictureGroup& group = m_project.groups[static_cast<size_t>(groupOf(picture))];
    const int end = group.firstPicture + static_cast<int>(group.pictures.size());
    PictureRef best;
    int distance = 0;
    for (auto it = m_pictures.lower_bound(group.firstPicture);
         it != m_pictures.end() && it->first < end; ++it) {
        if (!best || std::abs(it->first - picture) < distance) {
            best = it->second;
            distance = std::abs(it->first - picture);
        }
    }
    return best;
}

PictureRef Mpeg2Stream::picture(int n)
{
    std::lock_guard<std::mutex> hold(m_lock);
    n = std::clamp(n, 0, m_project.pictureCount - 1);
    m_target = n;
    if (const auto kept = m_pictures.find(n); kept != m_pictures.end())
        return kept->second;
    const int group = groupOf(n);
    const PictureGroup& where = m_project.groups[static_cast<size_t>(group)];
    // Going on from where decoding stands costs less than a seek when the picture is in the
    // group being read or the next: the usual case, playing or stepping forward.
    if (!m_ended && m_group >= group - 1 && m_group <= group && decodeUntil(n, group))
        return m_pictures[n];
    const bool leansBack = !where.pictures[size_t(n - where.firstPicture)].standsAlone();
    std::vector<int> starts;
    if (!leansBack || group == 0)
        starts.push_back(group);
    if (group > 0)
        starts.push_back(group - 1);
    for (const int start : starts) {
        seekTo(start);
        if (decodeUntil(n, group))
            return m_pictures[n];
    }
    if (PictureRef near = nearestOfGroup(n))
        return near;
    throw SourceError("工程文件第 " + std::to_string(where.line) +
                      " 行的图像组无法从源文件解码（位置 " + std::to_string(where.position) + "）");
}

} // namespace morvane::plugins
