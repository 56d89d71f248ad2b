// The reload benchmark's driver (bench/preview/reload.sh runs it under Xvfb, once for each clip).
// Usage: morvane-reload-bench PREVIEW SCRIPT LABEL [RELOADS], with AVISYNTH_LIBRARY naming the
// library both the preview and the yardstick load. The preview opens SCRIPT and stands on frame
// 50; then, RELOADS times, the script is rewritten (a comment line changed, as a key typed in the
// pane changes it) and the preview, following the file, opens it again and paints frame 50. Timed:
// from the moment the file has been quiet for the preview's quiet time until the reloaded frame's
// picture was handed to the window system (the preview's own stamp, on the monotonic clock this
// driver reads too), against opening the same script and making that frame ready for a window in
// a bare loop (BareRender), taking turns. It prints one line of medians; see reload.sh.

#include "bench/preview/barerender.h"
#include "bench/preview/benchtime.h"
#include "bench/preview/previewpipe.h"
#include "preview/scriptfollower.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using morvane::bench::BareRender;
using morvane::bench::Clock;
using morvane::bench::median;
using morvane::bench::PreviewPipe;

constexpr int frame = 50;

bool rewrite(const QString& path, const QByteArray& script, int round)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(script + "\n# " + QByteArray::number(round) + "\n") > 0;
}

// From the file's quiet moment until the reloaded frame was painted, in ms; negative when the
// preview did not reload within 20 s or answered otherwise.
double reloadOnce(PreviewPipe& preview, const QString& path, const QByteArray& script, int round)
{
    const std::string before = preview.ask("reloads");
    if (!rewrite(path, script, round))
        return -1;
    const Clock::time_point quiet =
        Clock::now() + std::chrono::milliseconds(morvane::preview::ScriptFollower::quietMs);
    for (;;) {
        if (Clock::now() - quiet > std::chrono::seconds(20))
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (preview.ask("reloads") == before)
            continue;
        const PreviewPipe::Painted painted = preview.paintedAt();
        const Clock::time_point at{std::chrono::microseconds(painted.micros)};
        if (painted.frame != frame || at < quiet)
            return -1;
        return std::chrono::duration<double, std::milli>(at - quiet).count();
    }
}

// A yardstick of its own each time, as the preview lets go of the last script before it opens
// the next: a frame may not outlive the script that made it. The library stays loaded meanwhile
// (see main), as it does in the preview.
// Its script is let go of within the time, as a loop's turn lets go of the last one.
double bareOnce(const QString& path)
{
    const Clock::time_point start = Clock::now();
    {
        BareRender bare;
        QString error;
        if (!bare.open(path, &error) || bare.time(frame) < 0)
            return -1;
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PREVIEW SCRIPT LABEL [RELOADS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 20;
    const QString path = QString::fromLocal8Bit(argv[2]);
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray script = original.readAll().trimmed();
    original.close();

    PreviewPipe preview(argv[1]);
    if (!preview.started() || preview.ask(std::string("open ") + argv[2]) != "ok" ||
        preview.ask("seek " + std::to_string(frame)) != "ok") {
        std::fprintf(stderr, "%s: the preview did not open the script\n", argv[3]);
        return 1;
    }
    BareRender keeper; // holds the library loaded for the rounds' yardsticks
    QString error;
    if (!keeper.open(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[3], qPrintable(error));
        return 1;
    }
    std::vector<double> reloads;
    std::vector<double> bares;
    for (int round = 0; round < rounds; ++round) {
        const double reload = reloadOnce(preview, path, script, round);
        const double yardstick = bareOnce(path);
        if (reload < 0 || yardstick < 0) {
            std::fprintf(stderr, "%s: round %d failed (%.2f, %.2f)\n", argv[3], round, reload,
                         yardstick);
            return 1;
        }
        reloads.push_back(reload);
        bares.push_back(yardstick);
    }
    const double reload = median(reloads);
    const double yardstick = median(bares);
    std::printf("%-24s | %8.2f %8.2f %7.2f\n", argv[3], reload, yardstick,
                yardstick > 0 ? reload / yardstick : 0.0);
    return 0;
}
