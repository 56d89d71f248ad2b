// The step and scrub benchmark's driver (bench/preview/step.sh runs it under Xvfb, once for each
// clip). Usage: morvane-step-bench PREVIEW SCRIPT LABEL [STEPS] [BURSTS], with AVISYNTH_LIBRARY
// naming the library both the preview and the yardstick load. In one run it measures
//   - stepping: `key Right` sent to the preview, until `painted` shows the next frame, against
//     fetching and converting the same frame in a bare loop (BareRender), taking turns;
//   - scrubbing: a drag as two bursts of `slide` moves, each in one write; from the second,
//     until `painted` shows its last, against one frame's fetching and converting (the first
//     is timed too, as a first move after a pause); then `painted` is watched for a while: any
//     other frame painted after the last is a stale one;
//   - both also against a bare painter (BarePainter): the bare loop's frame converted into a
//     window of nothing else and handed to the window system, which shows what painting through
//     the window system costs here, apart from what the preview adds to it.
// It prints one line of medians; see step.sh for the columns.

#include "bench/preview/barerender.h"
#include "bench/preview/benchtime.h"
#include "bench/preview/previewpipe.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using morvane::bench::BarePainter;
using morvane::bench::BareRender;
using morvane::bench::Clock;
using morvane::bench::median;
using morvane::bench::msSince;
using morvane::bench::PreviewPipe;
using morvane::bench::settle;

struct Seen
{
    double stamped = -1; // from `start` until the preview handed the picture over, by its stamp
    double polled = -1;  // from `start` until a poll here showed it painted
};

// Polls `paintedat` until it shows `frame`; both times negative after 20 s or a wrong answer.
// The preview's stamp and `start` read the same clock, the system's monotonic one.
Seen untilPainted(PreviewPipe& preview, int frame, Clock::time_point start,
                  std::vector<int>* seen = nullptr)
{
    for (;;) {
        const PreviewPipe::Painted painted = preview.paintedAt();
        if (painted.frame == frame) {
            const Clock::time_point at{std::chrono::microseconds(painted.micros)};
            return {std::chrono::duration<double, std::milli>(at - start).count(), msSince(start)};
        }
        if (seen && (seen->empty() || seen->back() != painted.frame))
            seen->push_back(painted.frame);
        if (painted.frame < -1 || msSince(start) > 20000)
            return {};
        // The stamp times the picture, so asking less often costs the figure nothing, while
        // asking flat out would take turns with the work it waits for.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct Steps
{
    std::vector<double> painted;  // key sent until the picture was handed over, by its stamp
    std::vector<double> polled;   // key sent until a poll showed it painted
    std::vector<double> answered; // key sent until its `ok`: the step's work before painting
    std::vector<double> bare;
    std::vector<double> painter;
    std::vector<double> shown; // the bare painter until the server had taken the picture in
    std::vector<double> ping;  // a command that does nothing: what the protocol itself costs
};

// The yardsticks, each with a script of its own, so that neither finds a frame in the
// engine's cache because the other made it.
struct Yardsticks
{
    BareRender memory;  // into memory
    BareRender painted; // into the bare painter's window
    std::unique_ptr<BarePainter> painter;
};

// Times `frame` with both yardsticks, each after a pause; false when the engine gives no frame.
bool timeYardsticks(Yardsticks& bare, int frame, std::vector<double>* memory,
                    std::vector<double>* painter, std::vector<double>* shown)
{
    settle();
    const double one = bare.memory.time(frame);
    settle();
    double done = -1;
    const double painted = bare.painted.timePainted(frame, *bare.painter, &done);
    if (one < 0 || painted < 0)
        return false;
    memory->push_back(one);
    painter->push_back(painted);
    shown->push_back(done);
    return true;
}

bool measureSteps(PreviewPipe& preview, Yardsticks& bare, int count, Steps* steps)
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
        const Seen ms = untilPainted(preview, frame, start);
        if (ms.polled < 0)
            return false;
        steps->painted.push_back(ms.stamped);
        steps->polled.push_back(ms.polled);
        if (!timeYardsticks(bare, frame, &steps->bare, &steps->painter, &steps->shown))
            return false;
    }
    return true;
}

struct Scrubs
{
    std::vector<double> painted; // burst written until its last frame was handed over (stamp)
    std::vector<double> bare;
    std::vector<double> painter;
    std::vector<double> shown;
    std::vector<double> first; // the same for the drag's first burst, after the preview rested
    std::vector<double> firstBare;
    int stale = 0;   // frames painted after the last one
    int between = 0; // bursts in which a frame asked for before the last was painted
};

// A drag's moves up to `target`, in one write, as they pile up while the preview is busy.
std::string burst(int target, int moves)
{
    std::string lines;
    for (int i = moves - 1; i >= 0; --i)
        lines += "slide " + std::to_string(std::max(target - 11 * i, 0)) + '\n';
    return lines;
}

struct Burst
{
    Seen seen;
    bool between = false; // a frame asked for before the last was painted
};

// Writes the moves up to `target` and waits until its picture is on screen.
Burst scrubTo(PreviewPipe& preview, int target, int moves)
{
    const std::string lines = burst(target, moves);
    // Asked just before, as a step's `frame` is: the moves of a burst are those that pile up
    // while the preview is at work, so they find it awake, not just woken from the pause.
    const int before = preview.painted();
    const Clock::time_point start = Clock::now();
    preview.send(lines);
    for (int m = 0; m < moves; ++m) {
        if (preview.answer() != "ok")
            return {};
    }
    std::vector<int> seen;
    Burst done;
    done.seen = untilPainted(preview, target, start, &seen);
    done.between =
        std::any_of(seen.begin(), seen.end(), [before](int frame) { return frame != before; });
    return done;
}

bool measureScrubs(PreviewPipe& preview, Yardsticks& bare, int count, Scrubs* scrubs)
{
    constexpr int moves = 40;
    const int frames = bare.memory.info().num_frames;
    // Far from the frames stepped through and from each other: nothing comes from a cache.
    const int from = std::min(1000, frames / 4);
    const int stride = std::max(1, (frames - 1 - from) / std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        // A drag in two bursts. The first finds the preview rested since the last drag's watch
        // below; the second, the one held to the goal, finds it as a drag's last move does,
        // the frames of the moves before it painted a moment ago, as a step finds the frame
        // before it. After 0.3 s of rest the same burst took about 0.1 ms longer at 640x480,
        // whatever the preview did: the rest's cost, which only the first now shows.
        const int first = from + i * stride;
        const int target = first + moves * 11;
        if (target >= frames)
            break;
        settle();
        const Burst opening = scrubTo(preview, first, moves);
        if (opening.seen.polled < 0)
            return false;
        settle();
        const Burst last = scrubTo(preview, target, moves);
        if (last.seen.polled < 0)
            return false;
        scrubs->painted.push_back(last.seen.stamped);
        scrubs->first.push_back(opening.seen.stamped);
        scrubs->between += opening.between + last.between;
        if (!timeYardsticks(bare, target, &scrubs->bare, &scrubs->painter, &scrubs->shown))
            return false;
        // Only the bare loop's yardstick for the first: no goal compares it with a painter.
        settle();
        const double firstBare = bare.memory.time(first);
        if (firstBare < 0)
            return false;
        scrubs->firstBare.push_back(firstBare);
        // Long enough for several frames of the slowest script to have come, had any been queued.
        const Clock::time_point watch = Clock::now();
        const double watchMs = std::max(300.0, 4 * scrubs->bare.back());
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
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: morvane-step-bench PREVIEW SCRIPT LABEL [STEPS] [BURSTS]\n");
        return 2;
    }
    const int stepCount = argc > 4 ? std::atoi(argv[4]) : 100;
    const int burstCount = argc > 5 ? std::atoi(argv[5]) : 30;
    Yardsticks bare;
    QString error;
    const QString script = QString::fromLocal8Bit(argv[2]);
    if (!bare.memory.open(script, &error) || bare.memory.time(0) < 0 ||
        !bare.painted.open(script, &error)) {
        std::fprintf(stderr, "bare: %s\n", qPrintable(error));
        return 1;
    }
    const AVS_VideoInfo& info = bare.memory.info();
    bare.painter = std::make_unique<BarePainter>(QSize(info.width, info.height));
    if (!bare.painter->showAndWait() || bare.painted.timePainted(0, *bare.painter) < 0) {
        std::fprintf(stderr, "bare painter: its window did not come on screen\n");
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
    const double stepPainter = median(steps.painter);
    const double scrubPainter = median(scrubs.painter);
    const double first = median(scrubs.first);
    std::printf("%-24s %5.2f | %7.2f %7.2f %7.2f %7.2f %6.2f %7.2f %6.2f %7.2f | %7.2f %7.2f "
                "%6.2f %7.2f %6.2f %7.2f %7.2f %6.2f %5d %5d\n",
                argv[3], median(steps.ping), step, median(steps.polled), median(steps.answered),
                stepBare, step / stepBare, stepPainter, step / stepPainter, median(steps.shown),
                scrub, scrubBare, scrub / scrubBare, scrubPainter, scrub / scrubPainter,
                median(scrubs.shown), first, first / median(scrubs.firstBare), scrubs.stale,
                scrubs.between);
    return 0;
}
