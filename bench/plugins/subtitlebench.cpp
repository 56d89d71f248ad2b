// TextSub and VobSub (LP/VSFilter.dll) against the same clip without them, in one process and one
// run, taking turns (bench/plugins/subtitles.sh runs it; not a test). Each script is timed over the
// same frames. Measured:
//   TextSub on 1080p YV12, a subtitle on every frame (a new line every two seconds);
//   TextSub on 1080p YV12, over a stretch without subtitles (its file's events come later);
//   VobSub on 720x480 YV12, a picture on every frame (a new one every two seconds).
// The clip is either a stand-in or a decoded source:
//   stand-in  one patterned frame, made once and looped, then Blur(1.0), which makes every frame
//             anew at about half a millisecond for 1080p, far below what decoding costs; the
//             engine runs every filter on this thread (no Prefetch), so this thread's CPU time is
//             the frames' work;
//   decoded   H.264 files opened by LP/DGDecode.dll's DirectShowSource, as the generated script
//             opens the user's video; the process's CPU time, the decoder's threads included.
// The subtitle files are written by the program into a temporary folder.
//
// Usage: morvane-subtitle-bench LP_FOLDER [FRAMES [ROUNDS [HD_CLIP SD_CLIP]]]   (250 and 5 by
// default; with the two clips, 1920x1080 and 720x480 at 25 fps, the decoded source), with
// AVISYNTH_LIBRARY naming the engine.

#include "preview/avslibrary.h"
#include "tests/plugins/vobsubwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using morvane::preview::AvsApi;
using morvane::preview::AvsLibrary;

namespace {

// This thread's, or with a decoder's threads at work, the whole process's.
clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(cpuClock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

AVS_Clip* open(const AvsApi& avs, const QByteArray& script)
{
    AVS_ScriptEnvironment* env = avs.createScriptEnvironment(avsInterfaceVersion);
    AVS_Value text{avsTypeString, 1, {}};
    text.d.string = script.constData();
    const AVS_Value value = avs.invoke(env, "Eval", text, nullptr);
    if (value.type != avsTypeClip) {
        std::fprintf(stderr, "The script failed: %s\n",
                     value.type == avsTypeError ? value.d.string : "no clip");
        std::exit(1);
    }
    AVS_Clip* clip = avs.takeClip(value, env);
    avs.releaseValue(value);
    return clip;
}

// Seconds of CPU time a frame, over `count` frames from `first` on.
double timeFrames(const AvsApi& avs, AVS_Clip* clip, int first, int count)
{
    const double start = cpuSeconds();
    for (int n = first; n < first + count; ++n) {
        AVS_VideoFrame* frame = avs.getFrame(clip, n);
        if (!frame) {
            std::fprintf(stderr, "Frame %d failed: %s\n", n, avs.clipGetError(clip));
            std::exit(1);
        }
        avs.releaseVideoFrame(frame);
    }
    return (cpuSeconds() - start) / count;
}

QByteArray srtTime(qint64 ms)
{
    return QByteArray::number(ms / 3600000).rightJustified(2, '0') + ':' +
           QByteArray::number(ms / 60000 % 60).rightJustified(2, '0') + ':' +
           QByteArray::number(ms / 1000 % 60).rightJustified(2, '0') + ',' +
           QByteArray::number(ms % 1000).rightJustified(3, '0');
}

// Two lines every two seconds for an hour from `fromSecond` on, back to back.
QByteArray everyFrameSrt(int fromSecond)
{
    QByteArray srt;
    for (int i = fromSecond / 2; i < fromSecond / 2 + 1800; ++i)
        srt += QByteArray::number(i + 1) + '\n' + srtTime(i * 2000) + " --> " +
               srtTime(i * 2000 + 2000) + "\n第 " + QByteArray::number(i) +
               " 行字幕，测试用的中文句子\nSubtitle line " + QByteArray::number(i) + "\n\n";
    return srt;
}

// A picture every two seconds, 1.9 s long, at the bottom: letters of noise.
morvane::test::VobSubPair vobSubPair()
{
    std::array<std::uint32_t, 16> palette{};
    palette[1] = 0xffffff;
    palette[2] = 0x000000;
    palette[3] = 0x808080;
    std::vector<morvane::test::VobSubPicture> pictures;
    for (int i = 0; i < 200; ++i) {
        auto picture = morvane::test::filledRectangle(i * 2000, 160, 400, 400, 50, 1, 167);
        for (size_t p = 0; p < picture.pixels.size(); ++p)
            picture.pixels[p] = std::uint8_t((p * 7 + p / 400 * 3 + size_t(i)) % 11 < 6 ? 1 : 2);
        picture.paletteIndex = {0, 1, 2, 3};
        picture.contrast = {0, 15, 15, 15};
        pictures.push_back(picture);
    }
    return morvane::test::writeVobSub(720, 480, palette, pictures);
}

bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Case
{
    const char* name;
    AVS_Clip* base;
    AVS_Clip* subtitled;
    int first; // the first frame timed
    double goal;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s LP_FOLDER [FRAMES [ROUNDS [HD_CLIP SD_CLIP]]]\n", argv[0]);
        return 2;
    }
    const QByteArray lp = QString::fromLocal8Bit(argv[1]).toUtf8();
    const int frames = argc > 2 ? std::atoi(argv[2]) : 250;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;

    AvsLibrary library;
    QString error;
    if (!library.load(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const AvsApi& avs = library.api();
    QTemporaryDir dir;
    const QString srt = dir.filePath(QStringLiteral("every.srt"));
    const QString lateSrt = dir.filePath(QStringLiteral("late.srt"));
    const QString idx = dir.filePath(QStringLiteral("pictures.idx"));
    const morvane::test::VobSubPair pair = vobSubPair();
    if (!put(srt, everyFrameSrt(0)) || !put(lateSrt, everyFrameSrt(7200)) || !put(idx, pair.idx) ||
        !put(dir.filePath(QStringLiteral("pictures.sub")), pair.sub)) {
        std::fprintf(stderr, "Cannot write the subtitle files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const bool decoded = argc > 5;
    const QByteArray load = "LoadPlugin(\"" + lp + "/VSFilter.dll\")\n";
    const auto source = [&](int w, int h) -> QByteArray {
        if (decoded)
            return "LoadPlugin(\"" + lp + "/DGDecode.dll\")\nDirectShowSource(\"" +
                   QString::fromLocal8Bit(argv[w == 1920 ? 4 : 5]).toUtf8() + "\", audio=false)\n";
        return "BlankClip(width=" + QByteArray::number(w) + ", height=" + QByteArray::number(h) +
               ", pixel_type=\"YV12\", length=1, fps=25)"
               ".Expr(\"sx 7 * sy 13 * + sx sy * 31 * + 255 %\", \"sx 5 * sy 3 * + 255 %\", "
               "\"sx sy * 7 * 255 %\").Loop(1000000).Blur(1.0)\n";
    };
    if (decoded)
        cpuClock = CLOCK_PROCESS_CPUTIME_ID;
    AVS_Clip* hd = open(avs, source(1920, 1080));
    AVS_Clip* hdText = open(avs, load + source(1920, 1080) + "TextSub(\"" + srt.toUtf8() + "\")\n");
    AVS_Clip* hdLate =
        open(avs, load + source(1920, 1080) + "TextSub(\"" + lateSrt.toUtf8() + "\")\n");
    AVS_Clip* sd = open(avs, source(720, 480));
    AVS_Clip* sdVob = open(avs, load + source(720, 480) + "VobSub(\"" + idx.toUtf8() + "\")\n");
    // The late file's subtitles start two hours in: none within the clip.
    const Case cases[] = {
        {"TextSub 1080p, on every frame", hd, hdText, 100, 1.3},
        {"TextSub 1080p, none shown", hd, hdLate, 100, 1.05},
        {"VobSub 720x480, on every frame", sd, sdVob, 100, 1.2},
    };

    std::printf("%-32s  round  clip ms/frame  with subtitles  ratio (cpu)\n", "");
    for (const Case& c : cases) {
        timeFrames(avs, c.base, c.first, 20); // caches and fonts warm
        timeFrames(avs, c.subtitled, c.first, 20);
        std::vector<double> base, subtitled;
        for (int round = 0; round < rounds; ++round) {
            const int first = c.first + 20 + round * frames;
            base.push_back(timeFrames(avs, c.base, first, frames));
            subtitled.push_back(timeFrames(avs, c.subtitled, first, frames));
            std::printf("%-32s  %5d  %13.3f  %14.3f  %5.3f\n", c.name, round + 1, base.back() * 1e3,
                        subtitled.back() * 1e3, subtitled.back() / base.back());
        }
        std::printf("%-32s  median %12.3f  %14.3f  %5.3f (goal at most %.2f)\n", c.name,
                    median(base) * 1e3, median(subtitled) * 1e3, median(subtitled) / median(base),
                    c.goal);
    }
    return 0;
}
