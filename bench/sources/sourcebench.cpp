// The source plug-in's benchmark (bench/sources/run.sh runs it; not a test). For one clip:
//   sequential  every frame through AviSynth+ and LP/DGDecode.dll's DirectShowSource, CPU time of
//               the whole process (decoder threads included) per frame, against ffmpeg decoding
//               the same file to nothing with the same number of threads, measured the same way;
//   random      100 frames at random through AviSynth+, the median time per frame, against FFMS2
//               alone fetching the same frames in a bare loop (same index, threads, seek mode and
//               output layout).
// Usage: morvane-source-bench AVISYNTH_LIBRARY LP_FOLDER CLIP

#include "avsapi/avisynth_c.h"
#include "bench/sources/sourcebenchsupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ffms.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace morvane::bench;

Opened open(const Engine& avs, const std::string& lp, const std::string& clip)
{
    return openScript(avs, "LoadPlugin(\"" + lp + "/DGDecode.dll\")\nDirectShowSource(\"" + clip +
                               "\", audio=false)\n");
}

// ffmpeg's CPU time (its user and system time, all its threads) decoding the file to nothing.
double ffmpegCpuSeconds(const std::string& clip, int threads)
{
    return childCpuSeconds({"ffmpeg", "-v", "error", "-threads", std::to_string(threads), "-i",
                            clip, "-an", "-f", "null", "-"});
}

// FFMS2 on its own, as the plug-in sets it up: the same picks, timed one by one.
std::vector<double> bareRandom(const std::string& clip, const std::vector<int>& picks, int threads)
{
    FFMS_Init(0, 0);
    FFMS_SetLogLevel(FFMS_LOG_QUIET);
    char text[1024];
    FFMS_ErrorInfo error{0, 0, sizeof text, text};
    FFMS_Indexer* indexer = FFMS_CreateIndexer(clip.c_str(), &error);
    FFMS_Index* index = indexer ? FFMS_DoIndexing2(indexer, FFMS_IEH_STOP_TRACK, &error) : nullptr;
    const int track = index ? FFMS_GetFirstIndexedTrackOfType(index, FFMS_TYPE_VIDEO, &error) : -1;
    FFMS_VideoSource* video = track >= 0 ? FFMS_CreateVideoSource(clip.c_str(), track, index,
                                                                  threads, FFMS_SEEK_NORMAL, &error)
                                         : nullptr;
    if (!video) {
        std::fprintf(stderr, "FFMS2: %s\n", text);
        std::exit(1);
    }
    const FFMS_Frame* first = FFMS_GetFrame(video, 0, &error);
    const int formats[] = {FFMS_GetPixFmt("yuv420p"), -1};
    FFMS_SetOutputFormatV2(video, formats, first->EncodedWidth, first->EncodedHeight,
                           FFMS_RESIZER_BICUBIC, &error);
    FFMS_GetFrame(video, 0, &error);
    std::vector<double> times;
    for (const int n : picks) {
        const double start = wallSeconds();
        if (!FFMS_GetFrame(video, n, &error)) {
            std::fprintf(stderr, "FFMS2, frame %d: %s\n", n, text);
            std::exit(1);
        }
        times.push_back(wallSeconds() - start);
    }
    FFMS_DestroyVideoSource(video);
    FFMS_DestroyIndex(index);
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s AVISYNTH_LIBRARY LP_FOLDER CLIP\n", argv[0]);
        return 2;
    }
    const Engine avs = loadEngine(argv[1]);
    const std::string lp = argv[2];
    const std::string clip = argv[3];
    const int threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

    // Opening once first makes the index, which every later open reads from the cache.
    Opened opened = open(avs, lp, clip);
    const int frames = opened.frames;
    close(avs, opened);

    // Sequential: the plug-in's pass and ffmpeg's, twice each in turn, the better of each.
    double ours = 1e9;
    double theirs = 1e9;
    for (int round = 0; round < 2; ++round) {
        opened = open(avs, lp, clip);
        const double start = processCpuSeconds();
        for (int n = 0; n < frames; ++n)
            avs.releaseFrame(avs.getFrame(opened.clip, n));
        ours = std::min(ours, processCpuSeconds() - start);
        close(avs, opened);
        theirs = std::min(theirs, ffmpegCpuSeconds(clip, threads));
    }
    std::printf("sequential, %d frames, %d threads: CPU per frame %.2f ms through AviSynth+, "
                "%.2f ms ffmpeg, ratio %.2f (goal at most 1.15)\n",
                frames, threads, ours / frames * 1e3, theirs / frames * 1e3, ours / theirs);

    // Random: 100 distinct frames, so that AviSynth's frame cache answers none of them.
    std::vector<int> picks(frames);
    for (int n = 0; n < frames; ++n)
        picks[n] = n;
    std::shuffle(picks.begin(), picks.end(), std::mt19937(27));
    picks.resize(std::min(100, frames));
    opened = open(avs, lp, clip);
    avs.releaseFrame(avs.getFrame(opened.clip, 0));
    std::vector<double> viaEngine;
    for (const int n : picks) {
        const double start = wallSeconds();
        avs.releaseFrame(avs.getFrame(opened.clip, n));
        viaEngine.push_back(wallSeconds() - start);
    }
    close(avs, opened);
    const std::vector<double> bare = bareRandom(clip, picks, threads);
    std::printf("random, %zu frames: median per frame %.2f ms through AviSynth+, %.2f ms FFMS2 "
                "alone, ratio %.2f (goal at most 1.2)\n",
                picks.size(), median(viaEngine) * 1e3, median(bare) * 1e3,
                median(viaEngine) / median(bare));
    return 0;
}
