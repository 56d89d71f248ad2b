// The zoom benchmark's driver (bench/preview/zoom.sh runs it under Xvfb, once for each clip).
// Usage: morvane-zoom-bench PREVIEW SCRIPT LABEL WIDTH HEIGHT [ROUNDS], with AVISYNTH_LIBRARY
// naming the library the preview loads, WIDTH x HEIGHT the clip's size. The preview stands on a
// frame; each round goes through the zooms by their keys (2:1, 4:1, 1:2, fit, 1:1), and each
// change is timed from `key` written until the picture at the new zoom was handed to the window
// system (the preview's `paintedat` stamp). Taking turns with it, a bare painter (BarePainter: a
// window of the same size with nothing else in it) paints the same frame at the same place and
// size with a plain QPainter and hands it over. Both rest between changes, as a user's keys do.
// The preview's time is read twice: from `key` written (the pipe's wake-up and the key's way
// through the protocol included), and from the moment the key reached the window (`zoom`'s
// stamp), which is the repaint the bare painter is held against.
// It prints one line per zoom: medians over the rounds, and the repaint's ratio.

#include "bench/preview/barepainter.h"
#include "bench/preview/benchtime.h"
#include "bench/preview/previewpipe.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using morvane::bench::BarePainter;
using morvane::bench::Clock;
using morvane::bench::median;
using morvane::bench::nowMicros;
using morvane::bench::PreviewPipe;

// The stand-in's frame 50 (R the row, G the column, B 50 on the top row), upright.
QImage standinFrame(QSize size)
{
    QImage frame(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgb(y & 0xff, x & 0xff, y == 0 ? 50 : 0);
    }
    return frame;
}

// The `zoom` answer: where the preview put the picture, and when the key reached its window.
struct Zoomed
{
    QRect placed;
    long long micros = 0;
};

Zoomed zoomed(PreviewPipe& preview)
{
    std::istringstream words(preview.ask("zoom"));
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    Zoomed answer;
    words >> name >> x >> y >> w >> h >> answer.micros;
    answer.placed = QRect(x, y, w, h);
    return answer;
}

// The bare painter's turn: the frame at `target` in a picture area of `area`, black around it.
double barePaint(BarePainter& bare, const QImage& frame, QRect target, QRect area)
{
    const auto start = Clock::now();
    QImage* image = bare.begin();
    if (!image)
        return -1;
    {
        QPainter painter(image);
        painter.setClipRect(area);
        if (!target.contains(area))
            painter.fillRect(area, Qt::black);
        painter.drawImage(target, frame);
    }
    bare.hand();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s PREVIEW SCRIPT LABEL WIDTH HEIGHT [ROUNDS]\n", argv[0]);
        return 2;
    }
    const QSize clip(std::atoi(argv[4]), std::atoi(argv[5]));
    const int rounds = argc > 6 ? std::max(1, std::atoi(argv[6])) : 20;
    QGuiApplication app(argc, argv);
    PreviewPipe preview(argv[1]);
    preview.send(std::string("open ") + argv[2] + "\n");
    if (preview.answer() != "ok" || preview.ask("seek 50") != "ok") {
        std::fprintf(stderr, "the preview did not open %s\n", argv[2]);
        return 1;
    }
    while (preview.painted() != 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::istringstream size(preview.ask("windowsize"));
    int width = 0;
    int height = 0;
    size >> width >> height;
    const QRect area(0, 0, width, height - 20);
    BarePainter bare(QSize(width, height));
    if (!bare.showAndWait()) {
        std::fprintf(stderr, "the bare painter's window did not come\n");
        return 1;
    }
    const QImage frame = standinFrame(clip);
    const char* keys[] = {"2", "4", "5", "0", "1"};
    const char* names[] = {"2:1", "4:1", "1:2", "fit", "1:1"};
    std::vector<double> zoomMs[5];
    std::vector<double> keyMs[5];
    std::vector<double> bareMs[5];
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const long long start = nowMicros();
            if (preview.ask(std::string("key ") + keys[i]) != "ok")
                return 1;
            const PreviewPipe::Painted painted = preview.paintedAt();
            const Zoomed now = zoomed(preview);
            if (painted.micros > start && now.micros >= start) {
                keyMs[i].push_back((painted.micros - start) / 1000.0);
                zoomMs[i].push_back((painted.micros - now.micros) / 1000.0);
            }
            // Prepared, then resting, as the preview is when a key comes.
            bare.prepare();
            QGuiApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            bareMs[i].push_back(barePaint(bare, frame, now.placed, area));
        }
    }
    for (int i = 0; i < 5; ++i) {
        const double zoom = median(zoomMs[i]);
        const double plain = median(bareMs[i]);
        std::printf("%-24s %-4s | %8.3f %8.3f %8.3f %7.2f\n", argv[3], names[i], median(keyMs[i]),
                    zoom, plain, plain > 0 ? zoom / plain : 0.0);
    }
    return 0;
}
