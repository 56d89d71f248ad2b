// The step and scrub benchmark's driver (bench/preview/step.sh runs it under Xvfb, once for each
// clip). Usage: morvane-step-bench PREVIEW SCRIPT LABEL [STEPS] [BURSTS], with AVISYNTH_LIBRARY
// naming the library both the preview and the yardstick load. In one run it measures
//   - stepping: `key Right` sent to the preview, until `painted` shows the next frame, against
//     fetching and converting the same frame in a bare loop (BareRender), taking turns;
//   - scrubbing: a burst of `slide` moves in one write, until `painted` shows the last, against
//     one frame's fetching and converting; then `painted` is watched for a while: any other
//     frame painted after the last is a stale one.
// It prints one line of medians; see step.sh for the columns.

#include "bench/preview/barerender.h"
#include "bench/preview/previewpipe.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using morvane::bench::BareRender;
using morvane::bench::PreviewPipe;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Polls `painted` until it shows `frame`; the milliseconds since `start`, or negative after 20 s.
double untilPainted(PreviewPipe& preview, int frame, Clock::time_point start,
                    std::vector<int>* seen = nullptr)
{
    for (;;) {
        const int painted = preview.painted();
        if (painted == frame)
            return msSince(start);
        if (seen && (seen->empty() || seen->back() != painted))
            seen->push_back(painted);
        if (painted < -1 || msSince(start) > 20000)
            return -1;
    }
}

// Lets the window system finish with the last picture before the next sample starts.
void settle()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

struct Steps
{
    std::vector<double> painted;  // key sent until painted
    std::vector<double> answered; // key sent until its `ok`: the step's work before painting
    std::vector<double> bare;
    std::vector<double> ping; // a command that does nothing: what the protocol itself costs
};

bool measureSteps(PreviewPipe& preview, BareRender& bare, int count, Steps* steps)
{
    // Turn about, each after a pause, so that the machine's mood weighs on both alike and
    // neither starts while the other's work is still going on.
    for (int frame = 1; frame <= count; ++frame) {
        settle();
        const Clock::time_point asked = Clock::now();
        if (preview.ask("frame") != std::to_string(frame - 1))
            return false;
        steps->ping.push_back(msSince(asked));
        const Clock::time_point start = Clock::now();
        if (preview.ask("key Right") != "ok")
            return false;
        steps->answered.push_back(msSince(start));
        const double ms = untilPainted(preview, frame, start);
        if (ms < 0)
            return false;
        steps->painted.push_back(ms);
        settle();
        const double one = bare.time(frame);
        if (one < 0)
            return false;
        steps->bare.push_back(one);
    }
    return true;
}

struct Scrubs
{
    std::vector<double> painted; // burst written until its last frame painted
    std::vector<double> bare;
    int stale = 0;   // frames painted after the last one
    int between = 0; // bursts in which a frame asked for before the last was painted
};

// A drag's moves towards `target`, in one write, as they pile up while the preview is busy.
std::string burst(int target, int moves)
{
    std::string lines;
    for (int i = moves - 1; i >= 0; --i)
        lines += "slide " + std::to_string(std::max(target - 11 * i, 0)) + '\n';
    return lines;
}

bool measureScrubs(PreviewPipe& preview, BareRender& bare, int count, Scrubs* scrubs)
{
    constexpr int moves = 40;
    const int frames = bare.info().num_frames;
    // Far from the frames stepped through and from each other: nothing comes from a cache.
    const int from = std::min(1000, frames / 4);
    const int stride = std::max(1, (frames - 1 - from) / std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        const int target = from + i * stride + moves * 11;
        if (target >= frames)
            break;
        const int before = preview.painted();
        settle();
        const Clock::time_point start = Clock::now();
        preview.send(burst(target, moves));
        for (int m = 0; m < moves; ++m) {
            if (preview.answer() != "ok")
                return false;
        }
        std::vector<int> seen;
        const double ms = untilPainted(preview, target, start, &seen);
        if (ms < 0)
            return false;
        scrubs->painted.push_back(ms);
        scrubs->between +=
            std::any_of(seen.begin(), seen.end(), [before](int frame) { return frame != before; });
        settle();
        const double one = bare.time(target);
        if (one < 0)
            return false;
        scrubs->bare.push_back(one);
        // Long enough for several frames of the slowest script to have come, had any been queued.
        const Clock::time_point watch = Clock::now();
        const double watchMs = std::max(300.0, 4 * one);
        while (msSince(watch) < watchMs)
            scrubs->stale += preview.painted() != target;
    }
    return true;
}

bool waitForFirstPicture(PreviewPipe& preview)
{
    const Clock::time_point start = Clock::now();
    while (preview.painted() != 0) {
        if (msSince(start) > 20000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: morvane-step-bench PREVIEW SCRIPT LABEL [STEPS] [BURSTS]\n");
        return 2;
    }
    const int stepCount = argc > 4 ? std::atoi(argv[4]) : 100;
    const int burstCount = argc > 5 ? std::atoi(argv[5]) : 30;
    BareRender bare;
    QString error;
    if (!bare.open(QString::fromLocal8Bit(argv[2]), &error) || bare.time(0) < 0) {
        std::fprintf(stderr, "bare: %s\n", qPrintable(error));
        return 1;
    }
    PreviewPipe preview(argv[1]);
    const std::string opened = preview.ask(std::string("open ") + argv[2]);
    if (opened != "ok" || !waitForFirstPicture(preview)) {
        std::fprintf(stderr, "preview: %s\n", opened.c_str());
        return 1;
    }
    Steps steps;
    Scrubs scrubs;
    if (!measureSteps(preview, bare, stepCount, &steps) ||
        !measureScrubs(preview, bare, burstCount, &scrubs)) {
        std::fprintf(stderr, "the preview did not show a frame asked for\n");
        return 1;
    }
    const double step = median(steps.painted);
    const double stepBare = median(steps.bare);
    const double scrub = median(scrubs.painted);
    const double scrubBare = median(scrubs.bare);
    std::printf("%-24s %5.2f | %7.2f %7.2f %7.2f %6.2f | %7.2f %7.2f %6.2f %5d %5d\n", argv[3],
                median(steps.ping), step, median(steps.answered), stepBare, step / stepBare, scrub,
                scrubBare, scrub / scrubBare, scrubs.stale, scrubs.between);
    return 0;
}
