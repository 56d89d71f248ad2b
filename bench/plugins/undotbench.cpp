// UnDot against AviSynth+'s own Blur(1.0), on the same 1080p YV12 frames, in the same process
// and the same run (bench/plugins/undot.sh runs it; not a test). Both scripts start from one
// patterned frame, made once and looped, so the source costs next to nothing and each frame's
// time is the filter's: fetching frame n runs the filter anew on the cached source frame. The two
// take turns, ROUNDS times FRAMES frames each; the engine runs every filter on this thread (no
// Prefetch), so this thread's CPU time is the filters' work.
//
// Usage: morvane-undot-bench LP_FOLDER [FRAMES [ROUNDS]]   (300 and 7 by default), with
// AVISYNTH_LIBRARY naming the engine (the script passes the tests' AviSynth+).

#include "preview/avslibrary.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using morvane::preview::AvsApi;
using morvane::preview::AvsLibrary;

namespace {

// Seconds of this thread's CPU time.
double threadCpu()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double wall()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Clip
{
    AVS_ScriptEnvironment* env = nullptr;
    AVS_Clip* clip = nullptr;
};

Clip open(const AvsApi& avs, const QByteArray& script)
{
    Clip result;
    result.env = avs.createScriptEnvironment(avsInterfaceVersion);
    AVS_Value text{avsTypeString, 1, {}};
    text.d.string = script.constData();
    const AVS_Value value = avs.invoke(result.env, "Eval", text, nullptr);
    if (value.type != avsTypeClip) {
        std::fprintf(stderr, "The script failed: %s\n",
                     value.type == avsTypeError ? value.d.string : "no clip");
        std::exit(1);
    }
    result.clip = avs.takeClip(value, result.env);
    avs.releaseValue(value);
    return result;
}

// Seconds of wall and CPU time a frame, over `count` frames from `first` on.
std::pair<double, double> timeFrames(const AvsApi& avs, const Clip& clip, int first, int count)
{
    const double startWall = wall();
    const double startCpu = threadCpu();
    for (int n = first; n < first + count; ++n) {
        AVS_VideoFrame* frame = avs.getFrame(clip.clip, n);
        if (!frame) {
            std::fprintf(stderr, "Frame %d failed: %s\n", n, avs.clipGetError(clip.clip));
            std::exit(1);
        }
        avs.releaseVideoFrame(frame);
    }
    return {(wall() - startWall) / count, (threadCpu() - startCpu) / count};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s LP_FOLDER [FRAMES [ROUNDS]]\n", argv[0]);
        return 2;
    }
    const QString lp = QString::fromLocal8Bit(argv[1]);
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 7;

    AvsLibrary library;
    QString error;
    if (!library.load(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const AvsApi& avs = library.api();
    const QByteArray source =
        "BlankClip(width=1920, height=1080, pixel_type=\"YV12\", length=1)"
        ".Expr(\"sx 7 * sy 13 * + sx sy * 31 * + 255 %\", \"sx 5 * sy 3 * + 255 %\", "
        "\"sx sy * 7 * 255 %\").Loop(1000000)\n";
    const Clip undot = open(avs, "LoadPlugin(\"" + lp.toUtf8() + "/UnDot.dll\")\n" + source +
                                     "UnDot()\n");
    const Clip blur = open(avs, source + "Blur(1.0)\n");
    timeFrames(avs, undot, 0, 20); // the source frame made, the caches warm
    timeFrames(avs, blur, 0, 20);

    std::vector<double> undotWall, undotCpu, blurWall, blurCpu;
    std::printf("round  UnDot wall/cpu ms   Blur(1.0) wall/cpu ms   ratio (cpu)\n");
    for (int round = 0; round < rounds; ++round) {
        const int first = 100 + round * frames;
        const auto [uw, uc] = timeFrames(avs, undot, first, frames);
        const auto [bw, bc] = timeFrames(avs, blur, first, frames);
        undotWall.push_back(uw);
        undotCpu.push_back(uc);
        blurWall.push_back(bw);
        blurCpu.push_back(bc);
        std::printf("%5d  %6.3f / %6.3f     %6.3f / %6.3f        %5.2f\n", round + 1, uw * 1e3,
                    uc * 1e3, bw * 1e3, bc * 1e3, uc / bc);
    }
    std::printf("median %6.3f / %6.3f     %6.3f / %6.3f        %5.2f (wall %4.2f); goal at most "
                "1.0\n",
                median(undotWall) * 1e3, median(undotCpu) * 1e3, median(blurWall) * 1e3,
                median(blurCpu) * 1e3, median(undotCpu) / median(blurCpu),
                median(undotWall) / median(blurWall));
    return 0;
}
