// MPEG2Source's benchmark (bench/sources/d2v.sh runs it; not a test). On a 720x480 interlaced
// MPEG-2 program stream made here with ffmpeg, in closed groups of 15 as DVDs have them, indexed
// by the tests' own indexer:
//   sequential  every frame through AviSynth+ and LP/DGDecode.dll's MPEG2Source, CPU time of the
//               whole process per frame, against `ffmpeg -i stream -f null -` on the same stream
//               (its own choice of threads), measured the same way;
//   seek        150 frames, each two groups or more from the one before, the median time
//               through AviSynth+, against libavcodec alone seeking to the frame's group and
//               decoding from the group's start to that frame, the two taking turns;
//   load        opening a project of over 10 MB (the stream's data lines written again and again,
//               about 3 million pictures), against opening the stream's own small project.
// Usage: morvane-d2v-bench AVISYNTH_LIBRARY LP_FOLDER WORK_FOLDER SECONDS

#include "avsapi/avisynth_c.h"
#include "bench/sources/sourcebenchsupport.h"
#include "plugins/dgdecode/d2vproject.h"
#include "tests/plugins/dgdecode/d2vwriter.h"
#include "tests/plugins/dgdecode/mpegmedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace morvane::bench;

Opened open(const Engine& avs, const std::string& lp, const std::string& project)
{
    return openScript(avs, "LoadPlugin(\"" + lp + "/DGDecode.dll\")\nMPEG2Source(\"" + project +
                               "\")\n");
}

double ffmpegCpuSeconds(const std::string& stream)
{
    return childCpuSeconds({"ffmpeg", "-v", "error", "-i", stream, "-an", "-f", "null", "-"});
}

// libavcodec alone: a byte seek to the group and decoding until the picture's place in it
// comes out (closed groups: the group's pictures come out first, in display order).
class BareDecoder
{
public:
    explicit BareDecoder(const std::string& stream)
    {
        if (avformat_open_input(&m_format, stream.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(m_format, nullptr) < 0)
            die("libavformat cannot open the stream");
        m_video = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(m_format->streams[m_video]->codecpar->codec_id);
        m_decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(m_decoder, m_format->streams[m_video]->codecpar);
        m_decoder->thread_count = 1;
        avcodec_open2(m_decoder, codec, nullptr);
    }
    ~BareDecoder()
    {
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
        avformat_close_input(&m_format);
    }
    void seek(std::int64_t position, int place)
    {
        av_seek_frame(m_format, -1, position, AVSEEK_FLAG_BYTE);
        avcodec_flush_buffers(m_decoder);
        int out = 0;
        while (out <= place && av_read_frame(m_format, m_packet) >= 0) {
            if (m_packet->stream_index == m_video &&
                avcodec_send_packet(m_decoder, m_packet) == 0) {
                while (avcodec_receive_frame(m_decoder, m_frame) == 0)
                    ++out;
            }
            av_packet_unref(m_packet);
        }
    }

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = av_packet_alloc();
    AVFrame* m_frame = av_frame_alloc();
    int m_video = -1;
};

// The project's data lines again and again, until the text is over 10 MB.
QByteArray largeProject(const QByteArray& project)
{
    const qsizetype first = project.indexOf("\r\n\r\n", project.indexOf("Location=")) + 4;
    const qsizetype end = project.indexOf("\r\n\r\nFINISHED");
    QByteArray lines = project.mid(first, end - first);
    lines.replace(" ff", "");
    lines += "\r\n";
    QByteArray text = project.left(first);
    while (text.size() < 10 * 1024 * 1024)
        text += lines;
    text.chop(2);
    return text + " ff\r\n\r\nFINISHED\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
        die(std::string("usage: ") + argv[0] + " AVISYNTH_LIBRARY LP_FOLDER WORK_FOLDER SECONDS");
    const Engine avs = loadEngine(argv[1]);
    const std::string lp = argv[2];
    const QString work = QString::fromLocal8Bit(argv[3]);
    const int pictures = std::max(60, int(std::atof(argv[4]) * 30000 / 1001));

    const QString stream = work + QStringLiteral("/dvd.vob");
    std::printf("Making %d pictures of 720x480 interlaced MPEG-2...\n", pictures);
    std::fflush(stdout);
    const QString failed =
        morvane::test::mpeg::make(morvane::test::mpeg::Kind::Bench, stream, 720, 480, pictures);
    if (!failed.isEmpty())
        die(failed.toStdString());
    const morvane::test::d2v::Index index =
        morvane::test::d2v::index({{stream}, {}, 0, {}, QStringLiteral("0,0,0,0")});
    const std::string project = QString(work + QStringLiteral("/dvd.d2v")).toStdString();
    {
        QFile file(QString::fromStdString(project));
        if (!file.open(QIODevice::WriteOnly) || file.write(index.project) != index.project.size())
            die("cannot write the project");
    }

    // Sequential: the plug-in's pass and ffmpeg's, twice each in turn, the better of each.
    double ours = 1e9;
    double theirs = 1e9;
    int frames = 0;
    for (int round = 0; round < 2; ++round) {
        const Opened opened = open(avs, lp, project);
        frames = opened.frames;
        const double start = processCpuSeconds();
        for (int n = 0; n < frames; ++n)
            avs.releaseFrame(avs.getFrame(opened.clip, n));
        ours = std::min(ours, processCpuSeconds() - start);
        close(avs, opened);
        theirs = std::min(theirs, ffmpegCpuSeconds(stream.toStdString()));
    }
    std::printf("sequential, %d frames: CPU per frame %.3f ms through AviSynth+, %.3f ms "
                "ffmpeg, ratio %.2f (goal at most 1.15)\n",
                frames, ours / frames * 1e3, theirs / frames * 1e3, ours / theirs);

    // Seek: frames in groups at least two apart from the one before, so that every one seeks.
    const morvane::plugins::D2vProject parsed =
        morvane::plugins::parseD2v(index.project.toStdString(), "");
    const int groups = int(parsed.groups.size());
    std::mt19937 random(29);
    std::vector<int> picks;
    std::vector<std::int64_t> starts;
    std::vector<int> places;
    int previous = -10;
    while (picks.size() < 150 && groups > 4) {
        const int group = int(random() % unsigned(groups));
        if (std::abs(group - previous) < 2)
            continue;
        previous = group;
        const auto& g = parsed.groups[size_t(group)];
        const int place = int(random() % g.pictures.size());
        picks.push_back(g.firstPicture + place);
        starts.push_back(g.position);
        places.push_back(place);
    }
    // The two take turns on each frame, so that a busy moment weighs on both.
    const Opened opened = open(avs, lp, project);
    BareDecoder bareDecoder(stream.toStdString());
    std::vector<double> viaEngine;
    std::vector<double> bare;
    for (size_t i = 0; i < picks.size(); ++i) {
        double start = wallSeconds();
        avs.releaseFrame(avs.getFrame(opened.clip, picks[i]));
        viaEngine.push_back(wallSeconds() - start);
        start = wallSeconds();
        bareDecoder.seek(starts[i], places[i]);
        bare.push_back(wallSeconds() - start);
    }
    close(avs, opened);
    std::printf("seek, %zu frames: median %.2f ms through AviSynth+, %.2f ms libavcodec alone "
                "from the group's start, ratio %.2f (goal at most 1.2)\n",
                picks.size(), median(viaEngine) * 1e3, median(bare) * 1e3,
                median(viaEngine) / median(bare));

    // Load: a project of over 10 MB against the small one, each opened three times.
    const std::string large = QString(work + QStringLiteral("/large.d2v")).toStdString();
    {
        QFile file(QString::fromStdString(large));
        const QByteArray text = largeProject(index.project);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            die("cannot write the large project");
    }
    std::vector<double> small, big;
    int bigFrames = 0;
    for (int round = 0; round < 3; ++round) {
        double start = wallSeconds();
        Opened o = open(avs, lp, project);
        small.push_back(wallSeconds() - start);
        close(avs, o);
        start = wallSeconds();
        o = open(avs, lp, large);
        big.push_back(wallSeconds() - start);
        bigFrames = o.frames;
        close(avs, o);
    }
    std::printf("load: a %.1f MB project (%d frames) opens in %.3f s, the stream's own (%d "
                "frames) in %.3f s, ratio %.1f (goal: the large one within a second)\n",
                double(QFile(QString::fromStdString(large)).size()) / (1024 * 1024), bigFrames,
                median(big), frames, median(small), median(big) / median(small));
    return 0;
}
