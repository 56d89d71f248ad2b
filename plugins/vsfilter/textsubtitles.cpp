/*
 * Reads a text subtitle file, already in UTF-8, into what the renderer takes. An ASS or SSA script
 * is kept whole; any other format is demuxed and decoded by FFmpeg from memory into ASS event
 * lines, each with a start and a duration. readTextSubtitles probes the bytes, falls back to the
 * file's extension, and accepts only the listed demuxers. readWithFfmpeg then opens a
 * memory-backed AVIOContext, the demuxer and the decoder, in that order, and decodeAll collects
 * every packet of the best subtitle stream. Events the file leaves open are closed at the next
 * start or after a fixed time. Each step returns an empty string on success or a message for the
 * user.
 */
#include "plugins/vsfilter/textsubtitles.h"

#include "plugins/vsfilter/ffmpegerror.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace morvane::vsfilter {
namespace {

// The demuxers of text subtitle formats. Only these are ever opened: some of FFmpeg's other
// demuxers follow names written in the data to further files, and a subtitle file is no place
// for that.
constexpr std::array textFormats = {
    std::string_view("aqtitle"),    std::string_view("jacosub"),  std::string_view("lrc"),
    std::string_view("microdvd"),   std::string_view("mpl2"),     std::string_view("mpsub"),
    std::string_view("pjs"),        std::string_view("realtext"), std::string_view("sami"),
    std::string_view("srt"),        std::string_view("stl"),      std::string_view("subviewer"),
    std::string_view("subviewer1"), std::string_view("vplayer"),  std::string_view("webvtt"),
};

// How long a subtitle stays whose file gives it no end: until the next one, the last this long.
constexpr qint64 lastOpenEndedMs = 5000;

bool isTextFormat(const AVInputFormat* format)
{
    // Compares by name. A null format, which the probe returns when nothing fits, is never a text
    // format.
    return format &&
           std::find(textFormats.begin(), textFormats.end(), format->name) != textFormats.end();
}

QString suffixOf(const QString& fileName)
{
    // QFileInfo::suffix takes what follows the last dot, so movie.en.SRT gives srt once lowered.
    return QFileInfo(fileName).suffix().toLower();
}

bool hasAssExtension(const QString& fileName)
{
    const QString suffix = suffixOf(fileName);
    return suffix == u"ass" || suffix == u"ssa";
}

// What a file's extension says when its few lines are too few for FFmpeg's probe to be sure.
const AVInputFormat* formatByExtension(const QString& fileName)
{
    // Each name is looked up among FFmpeg's demuxers and then checked against the text list by the
    // caller, so an extension cannot open a demuxer outside that list.
    static const std::array<std::pair<const char*, const char*>, 9> byExtension = {{
        {"srt", "srt"},
        {"vtt", "webvtt"},
        {"sub", "microdvd"},
        {"smi", "sami"},
        {"sami", "sami"},
        {"lrc", "lrc"},
        {"mpl", "mpl2"},
        {"pjs", "pjs"},
        {"rt", "realtext"},
    }};
    const QByteArray suffix = suffixOf(fileName).toUtf8();
    for (const auto& [extension, name] : byExtension)
        if (suffix == extension)
            return av_find_input_format(name);
    return nullptr;
}

const AVInputFormat* probe(const QByteArray& utf8, const QByteArray& fileName, int* score)
{
    QByteArray padded = utf8;
    // FFmpeg's probes may read up to AVPROBE_PADDING_SIZE bytes past the data, and those bytes
    // must be zero. buf_size still counts only the text.
    padded.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData data{};
    // The file name lets probes that weigh the extension use it.
    data.filename = fileName.constData();
    data.buf = reinterpret_cast<unsigned char*>(padded.data());
    data.buf_size = int(utf8.size());
    // Null when no demuxer claims the text.
    return av_probe_input_format3(&data, 1, score);
}

// FFmpeg reads the text from memory through this, never from the file system.
struct MemoryInput
{
    // Points at the caller's text, which must outlive the AVIOContext that reads through it.
    const QByteArray* bytes = nullptr;
    qint64 at = 0;

    static int read(void* opaque, std::uint8_t* buffer, int size)
    {
        auto* input = static_cast<MemoryInput*>(opaque);
        const qint64 left = input->bytes->size() - input->at;
        // Returns AVERROR_EOF once everything has been handed out. Before that, each call copies
        // at most `size` bytes and moves on.
        if (left <= 0)
            return AVERROR_EOF;
        const int count = int(std::min<qint64>(left, size));
        std::memcpy(buffer, input->bytes->constData() + input->at, size_t(count));
        input->at += count;
        return count;
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto* input = static_cast<MemoryInput*>(opaque);
        const qint64 size = input->bytes->size();
        qint64 to = 0;
        // AVSEEK_FORCE is masked off so that it does not hide the real whence.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            // AVSEEK_SIZE asks only for the total length and leaves the position where it is.
            return size;
        case SEEK_SET:
            to = offset;
            break;
        case SEEK_CUR:
            to = input->at + offset;
            break;
        case SEEK_END:
            to = size + offset;
            break;
        default:
            return AVERROR(EINVAL);
        }
        // Positions outside 0 to size are refused; size itself is the end of the data.
        if (to < 0 || to > size)
            return AVERROR(EINVAL);
        input->at = to;
        return to;
    }
};

struct IoDeleter
{
    void operator()(AVIOContext* io) const
    {
        // The buffer is freed first and on its own: FFmpeg may have replaced the one handed to
        // avio_alloc_context, and avio_context_free does not free it.
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
};
struct FormatDeleter
{
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct CodecDeleter
{
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketDeleter
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using Io = std::unique_ptr<AVIOContext, IoDeleter>;
using Format = std::unique_ptr<AVFormatContext, FormatDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

Io openMemory(MemoryInput& input)
{
    constexpr int bufferSize = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer)
        return {};
    // The memory input goes in as opaque and must outlive the context. The context is read-only,
    // with no write callback.
    AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, &input, &MemoryInput::read, nullptr,
                                         &MemoryInput::seek);
    if (!io)
        av_free(buffer);
    return Io(io);
}

QString openFormat(const AVInputFormat* format, AVIOContext* io, const QByteArray& fileName,
                   double fps, Format& opened)
{
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return QStringLiteral("out of memory");
    context->pb = io;
    // With this flag set, closing the demuxer leaves `io` alone; Io's deleter frees it.
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    // MicroDVD times count frames, so the frame rate is handed to it as a fraction: 25 becomes
    // 25/1. A rate of zero or below sets no option and leaves the demuxer's own default.
    const AVRational rate = av_d2q(fps, 1000000);
    if (format == av_find_input_format("microdvd") && rate.num > 0)
        av_dict_set(&options, "subfps",
                    QByteArray::number(rate.num)
                        .append('/')
                        .append(QByteArray::number(rate.den))
                        .constData(),
                    0);
    // The format is forced, so FFmpeg does not probe again. On failure avformat_open_input frees
    // the context itself, which is why `opened` is only set afterwards.
    const int result = avformat_open_input(&context, fileName.constData(), format, &options);
    av_dict_free(&options);
    if (result < 0)
        return QStringLiteral("cannot be read as %1 (%2)")
            .arg(QString::fromUtf8(format->name), ffmpegError(result));
    opened.reset(context);
    return {};
}

QString openDecoder(const AVStream* stream, Codec& opened)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return QStringLiteral("holds subtitles of a kind that cannot be decoded");
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return QStringLiteral("out of memory");
    // Hands the decoder the stream's time base for the packets it reads.
    codec->pkt_timebase = stream->time_base;
    const int result = avcodec_open2(codec.get(), decoder, nullptr);
    if (result < 0)
        return QStringLiteral("its subtitles cannot be decoded (%1)").arg(ffmpegError(result));
    opened = std::move(codec);
    return {};
}

qint64 toMs(std::int64_t value, AVRational timeBase)
{
    // Rounds to the nearest millisecond: 90 ticks of 1/90000 give 1.
    return av_rescale_q(value, timeBase, AVRational{1, 1000});
}

// The events of one decoded packet. A duration below zero means the file gave no end.
void takeEvents(const AVSubtitle& subtitle, const AVPacket& packet, AVRational timeBase,
                std::vector<SubtitleEvent>& events)
{
    // A packet without a time stamp cannot be placed and yields no events.
    if (packet.pts == AV_NOPTS_VALUE)
        return;
    // start_display_time is an offset in milliseconds from the packet's time. A pts of 2000 in
    // 1/1000 with an offset of 500 starts at 2500.
    const qint64 start = toMs(packet.pts, timeBase) + subtitle.start_display_time;
    qint64 duration = -1;
    // The packet's own duration wins. The decoder's times are used only when the packet has none:
    // an end of 3000 with a start of 500 gives 2500.
    if (packet.duration > 0)
        duration = toMs(packet.duration, timeBase);
    else if (subtitle.end_display_time > subtitle.start_display_time &&
             subtitle.end_display_time != UINT32_MAX)
        duration = qint64(subtitle.end_display_time) - subtitle.start_display_time;
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect* rect = subtitle.rects[i];
        // Each ASS rectangle becomes its own event with the same times. Empty rectangles and those
        // of other kinds are skipped.
        if (rect->type == SUBTITLE_ASS && rect->ass && *rect->ass)
            events.push_back(SubtitleEvent{start, duration, QByteArray(rect->ass)});
    }
}

void closeOpenEnds(std::vector<SubtitleEvent>& events)
{
    // Stable, so events with the same start keep the file's order.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.startMs < b.startMs; });
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].durationMs >= 0)
            continue;
        // An open event runs until the next start later than its own, not one that shares it. With
        // none later it lasts 5000 ms. Two open events at 1000 followed by one at 4000 each get
        // 3000 ms.
        qint64 end = events[i].startMs + lastOpenEndedMs;
        for (size_t j = i + 1; j < events.size(); ++j) {
            if (events[j].startMs > events[i].startMs) {
                end = events[j].startMs;
                break;
            }
        }
        events[i].durationMs = end - events[i].startMs;
    }
}

QString decodeAll(AVFormatContext* format, int streamIndex, std::vector<SubtitleEvent>& events)
{
    const AVStream* stream = format->streams[streamIndex];
    Codec codec;
    if (QString error = openDecoder(stream, codec); !error.isEmpty())
        return error;
    Packet packet(av_packet_alloc());
    if (!packet)
        return QStringLiteral("out of memory");
    // Reads to the end or the first read error. Packets that fail to decode, or decode to nothing,
    // are skipped.
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            AVSubtitle subtitle{};
            int got = 0;
            if (avcodec_decode_subtitle2(codec.get(), &subtitle, &got, packet.get()) >= 0 && got) {
                takeEvents(subtitle, *packet, stream->time_base, events);
                // Freed only when `got` is set, the only case in which the decoder filled the
                // subtitle.
                avsubtitle_free(&subtitle);
            }
        }
        // Unreferenced each time, so the packet can be reused without keeping the previous one's
        // data.
        av_packet_unref(packet.get());
    }
    closeOpenEnds(events);
    return {};
}

QString readWithFfmpeg(const QByteArray& utf8, const AVInputFormat* format,
                       const QByteArray& fileName, double fps, TextSubtitles& subtitles)
{
    MemoryInput input{&utf8, 0};
    Io io = openMemory(input);
    if (!io)
        return QStringLiteral("out of memory");
    // Declared after `io`, so it is destroyed first. The demuxer reads through `io` until it is
    // closed.
    Format context;
    if (QString error = openFormat(format, io.get(), fileName, fps, context); !error.isEmpty())
        return error;
    const int stream =
        av_find_best_stream(context.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    if (stream < 0)
        return QStringLiteral("holds no subtitles");
    const AVCodecDescriptor* codec =
        avcodec_descriptor_get(context->streams[stream]->codecpar->codec_id);
    // Bitmap subtitle codecs are refused, since only ASS text events are collected.
    if (!codec || !(codec->props & AV_CODEC_PROP_TEXT_SUB))
        return QStringLiteral("holds no text subtitles");
    if (QString error = decodeAll(context.get(), stream, subtitles.events); !error.isEmpty())
        return error;
    // A file that opens and decodes but yields no event at all is refused.
    if (subtitles.events.empty())
        return QStringLiteral("holds no subtitles that can be read as %1")
            .arg(QString::fromUtf8(format->name));
    return {};
}

} // namespace

QString readTextSubtitles(const QByteArray& utf8, const QString& fileName, double fps,
                          TextSubtitles& subtitles)
{
    // Cleared first so that a failed read leaves nothing from an earlier call.
    subtitles = {};
    const QByteArray name = fileName.toUtf8();
    // A file of whitespace only counts as empty.
    if (utf8.trimmed().isEmpty())
        return QStringLiteral("is empty");
    int score = 0;
    const AVInputFormat* format = probe(utf8, name, &score);
    // An .ass or .ssa extension outweighs the probe, and FFmpeg's ass demuxer also marks the text
    // as a script. Either way the script is kept whole and nothing is demuxed.
    if (hasAssExtension(fileName) || (format && std::string_view(format->name) == "ass")) {
        subtitles.isAssScript = true;
        subtitles.assScript = utf8;
        return {};
    }
    // When the probe names nothing, or a format outside the list, the extension's guess replaces
    // it and is checked against the list again.
    if (!isTextFormat(format))
        format = formatByExtension(fileName);
    if (!isTextFormat(format))
        return QStringLiteral("is not a subtitle file of a known text format");
    return readWithFfmpeg(utf8, format, name, fps, subtitles);
}

} // namespace morvane::vsfilter
