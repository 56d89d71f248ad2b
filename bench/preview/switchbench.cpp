// The source switch benchmark's driver (bench/preview/switch.sh runs it under Xvfb, once for each
// pair of clips). Usage: morvane-switch-bench PREVIEW RESULT SOURCE LABEL [SWITCHES], with
// AVISYNTH_LIBRARY naming the library both the preview and the yardstick load. The preview opens
// the script RESULT and is handed the script SOURCE's text as its source, as the main window hands
// it the generated script's source; once the source is ready (a first switch there and back),
// SWITCHES rounds each go to a frame neither clip has made yet and switch there and back: Tab to
// the source, a step on in it, Tab back to the result; the source is handed over as starting 5
// frames before the result, as a Trim gives it. Timed: from `key Tab` written until the
// frame switched to was handed to the window system (the preview's own stamp, on the monotonic
// clock this driver reads too), the key pressed once the picture before has been in sight for a
// moment, as a user's is; against one frame's render time of the clip switched to: the same frame
// fetched and made ready for a window in a bare loop (BareRender) on that clip, in the same run. It
// prints one line of medians; see switch.sh.

#include "bench/preview/barerender.h"
#include "bench/preview/benchtime.h"
#include "bench/preview/previewpipe.h"
#include "preview/protocol.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// As a Trim(5,...) in the result would: the two clips' frame numbers differ, so that the stamp of
// a picture painted tells which clip it came from.
constexpr int offset = 5;

using morvane::bench::BareRender;
using morvane::bench::Clock;
using morvane::bench::median;
using morvane::bench::nowMicros;
using morvane::bench::PreviewPipe;

// Waits until `frame` was painted at `since` or later; its stamp, or -1 after 20 s.
long long paintedSince(PreviewPipe& preview, int frame, long long since)
{
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < giveUp) {
        const PreviewPipe::Painted painted = preview.paintedAt();
        if (painted.frame == frame && painted.micros >= since)
            return painted.micros;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

bool waitShowing(PreviewPipe& preview, const std::string& which)
{
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < giveUp) {
        if (preview.ask("showing") == which)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// From Tab written to `frame` painted, in ms; negative when it did not come or the preview
// answered otherwise.
double switchTo(PreviewPipe& preview, int frame)
{
    morvane::bench::settle();
    const long long start = nowMicros();
    if (preview.ask("key Tab") != "ok")
        return -1;
    const long long painted = paintedSince(preview, frame, start);
    return painted < 0 ? -1 : (painted - start) / 1000.0;
}

bool standOn(PreviewPipe& preview, const std::string& command, int frame)
{
    const long long start = nowMicros();
    return preview.ask(command) == "ok" && paintedSince(preview, frame, start) >= 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PREVIEW RESULT SOURCE LABEL [SWITCHES]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 30;
    const QString resultPath = QString::fromLocal8Bit(argv[2]);
    const QString sourcePath = QString::fromLocal8Bit(argv[3]);
    const char* label = argv[4];
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    const QString sourceLine = QStringLiteral("source %1\t").arg(offset) +
                               morvane::preview::escapedBytes(source.readAll());

    BareRender bareResult;
    BareRender bareSource;
    QString error;
    if (!bareResult.open(resultPath, &error) || !bareSource.open(sourcePath, &error)) {
        std::fprintf(stderr, "%s: %s\n", label, qPrintable(error));
        return 1;
    }
    PreviewPipe preview(argv[1]);
    if (!preview.started() || preview.ask(std::string("open ") + argv[2]) != "ok" ||
        preview.ask(sourceLine.toStdString()) != "ok" || preview.ask("key Tab") != "ok" ||
        !waitShowing(preview, "source") || preview.ask("key Tab") != "ok" ||
        !waitShowing(preview, "result")) {
        std::fprintf(stderr, "%s: the preview did not open the script and its source\n", label);
        return 1;
    }
    const int frames =
        std::min(bareResult.info().num_frames, bareSource.info().num_frames - offset);
    std::vector<double> toSource, bareSourceTimes, toResult, bareResultTimes;
    for (int round = 0; round < rounds; ++round) {
        // Frames neither clip has made: each round three on from the last.
        const int frame = 10 + 3 * round;
        if (frame + 1 >= frames)
            break;
        if (!standOn(preview, "seek " + std::to_string(frame), frame)) {
            std::fprintf(stderr, "%s: round %d: no frame %d\n", label, round, frame);
            return 1;
        }
        const double there = switchTo(preview, frame + offset);
        const double bareThere = bareSource.time(frame + offset);
        if (!standOn(preview, "key Right", frame + offset + 1)) {
            std::fprintf(stderr, "%s: round %d: no step in the source\n", label, round);
            return 1;
        }
        const double back = switchTo(preview, frame + 1);
        const double bareBack = bareResult.time(frame + 1);
        if (there < 0 || back < 0 || bareThere < 0 || bareBack < 0) {
            std::fprintf(stderr, "%s: round %d failed (%.2f %.2f %.2f %.2f)\n", label, round, there,
                         bareThere, back, bareBack);
            return 1;
        }
        toSource.push_back(there);
        bareSourceTimes.push_back(bareThere);
        toResult.push_back(back);
        bareResultTimes.push_back(bareBack);
    }
    const double s = median(toSource), sb = median(bareSourceTimes);
    const double r = median(toResult), rb = median(bareResultTimes);
    std::printf("%-28s | %8.2f %8.2f %7.2f | %8.2f %8.2f %7.2f\n", label, s, sb,
                sb > 0 ? s / sb : 0.0, r, rb, rb > 0 ? r / rb : 0.0);
    return 0;
}
