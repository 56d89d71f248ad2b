/*
 * Makes ffmpeg clips and reads them back. numberedPictures builds the lavfi source string,
 * toneSound the stereo sine source, and arguments puts together each Kind's whole command with the
 * output path last. make runs that command, waits up to 120000 ms and returns ffmpeg's error text,
 * or an empty string on success. tone and numberFromGreys serve the checks: tone gives the
 * expected sample value, and numberFromGreys recovers a picture's number from the greys sampled
 * from it.
 */
#include "tests/plugins/dgdecode/testmedia.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <cmath>

namespace morvane::test::media {

// Column b is white when bit b of the picture's number is set; a white band across the top
// tells a picture upside down.
QString numberedPictures(const QString& rate, double length)
{
    // lum is 235 wherever Y lies inside the band or bit floor(X / columnWidth) of the picture
    // index N is set, and 16 elsewhere; cb = cr = 128 adds no colour. For example, N = 5 (binary
    // 101) at X = 50 gives column 50 / 20 = 2, and floor(5 / 4) mod 2 = 1, so that pixel is white.
    return QStringLiteral(
               "color=c=black:s=%1x%2:r=%3:d=%4,format=yuv420p,"
               "geq=lum='if(lt(Y,%6)+mod(floor(N/pow(2,floor(X/%5))),2),235,16)':cb=128:cr=128")
        .arg(width)
        .arg(height)
        .arg(rate)
        .arg(length)
        .arg(columnWidth)
        .arg(bandHeight);
}

namespace {

QString toneSound()
{
    const QString wave = QStringLiteral("%1*sin(2*PI*%2*t)").arg(toneAmplitude).arg(toneHz);
    // '%1|%1' gives two channels holding the same wave, `seconds` long at sampleRate.
    return QStringLiteral("aevalsrc='%1|%1':s=%2:d=%3").arg(wave).arg(sampleRate).arg(seconds);
}

QStringList arguments(Kind kind, const QString& path)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    switch (kind) {
    case Kind::H264Aac:
        // -g 12 puts a key frame at most every 12 pictures.
        args << "-f"
             << "lavfi"
             << "-i" << numberedPictures(QString::number(fps), seconds) << "-f"
             << "lavfi"
             << "-i" << toneSound() << "-c:v"
             << "libx264"
             << "-preset"
             << "veryfast"
             << "-g"
             << "12"
             << "-pix_fmt"
             << "yuv420p"
             << "-c:a"
             << "aac"
             << "-b:a"
             << "192k";
        break;
    case Kind::MjpegPcm:
        // yuvj420p is JPEG's full range; pcm_s16le stores 16-bit samples.
        args << "-f"
             << "lavfi"
             << "-i" << numberedPictures(QString::number(fps), seconds) << "-f"
             << "lavfi"
             << "-i" << toneSound() << "-c:v"
             << "mjpeg"
             << "-q:v"
             << "3"
             << "-pix_fmt"
             << "yuvj420p"
             << "-c:a"
             << "pcm_s16le";
        break;
    case Kind::Variable:
        // Times in whole milliseconds, counted in a time base of 1 ms all the way to the file.
        args << "-f"
             << "lavfi"
             << "-i" << numberedPictures(QString::number(fps), 30.0 / fps) << "-vf"
             << "settb=1/1000,setpts='if(lt(N,10),N*100,1000+(N-10)*40)'"
             << "-fps_mode"
             << "passthrough"
             << "-enc_time_base:v"
             << "1:1000"
             << "-c:v"
             << "libx264"
             << "-preset"
             << "veryfast"
             << "-pix_fmt"
             << "yuv420p";
        break;
    case Kind::FullRangeGreys:
        // Multiplying by 0x010101 repeats the grey in R, G and B: 40 becomes 282828 and 200
        // becomes c8c8c8. The two 32x48 halves are stacked side by side into 64x48.
        args << "-f"
             << "lavfi"
             << "-i"
             << QStringLiteral("color=c=0x%1:s=32x48:r=25:d=1[a];color=c=0x%2:s=32x48:r=25:d=1[b];"
                               "[a][b]hstack")
                    .arg(QString::number(darkGrey * 0x010101, 16).rightJustified(6, u'0'))
                    .arg(QString::number(lightGrey * 0x010101, 16))
             << "-c:v"
             << "mjpeg"
             << "-q:v"
             << "2"
             << "-pix_fmt"
             << "yuvj420p";
        break;
    }
    args << path;
    return args;
}

} // namespace

double tone(qint64 i)
{
    // The same sine as the aevalsrc expression, with t = i / sampleRate; i = 48000 is t = 1 s.
    return toneAmplitude * std::sin(2 * M_PI * toneHz * double(i) / sampleRate);
}

QString make(Kind kind, const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments(kind, path));
    if (!ffmpeg.waitForFinished(120000))
        return QStringLiteral("ffmpeg did not run: ") + ffmpeg.errorString();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAll());
    return {};
}

int numberFromGreys(const QList<int>& bandAndColumns)
{
    // The band must be brighter than 170 before any column counts; an empty list also gives -1.
    if (bandAndColumns.isEmpty() || bandAndColumns.first() < 170)
        return -1;
    int number = 0;
    for (int bit = 0; bit + 1 < bandAndColumns.size(); ++bit) {
        const int grey = bandAndColumns[bit + 1];
        // Above 170 sets the bit, 85 or below clears it, and anything between is rejected. For
        // example, {235, 235, 16, 235} gives 0b101 = 5. Only as many bits are read as there are
        // columns in the list.
        if (grey > 170)
            number |= 1 << bit;
        else if (grey > 85)
            return -1;
    }
    return number;
}

} // namespace morvane::test::media
