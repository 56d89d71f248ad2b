// The decoding half of the source plug-in on its own, on clips made by ffmpeg: every picture by
// its number in any order, the sound by its sample number, and the index kept in the cache.

#include "plugins/dgdecode/ffmsfile.h"
#include "tests/plugins/dgdecode/testmedia.h"
#include "tests/support/scopedenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sys/stat.h>

using namespace morvane::plugins;
using namespace morvane::test;
using media::Kind;

class TestFfmsFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPictureByItsNumber_data();
    void everyPictureByItsNumber();
    void soundByItsSampleNumber_data();
    void soundByItsSampleNumber();
    void indexIsKeptInTheCacheFolder();

private:
    QString clip(Kind kind) const;

    QTemporaryDir m_dir;
};

namespace {

// The number a decoded picture shows, read from its luma plane (YV12).
int numberOf(const FFMS_Frame& frame)
{
    QList<int> greys{frame.Data[0][qsizetype(frame.Linesize[0]) * media::bandRow]};
    const uint8_t* row = frame.Data[0] + qsizetype(frame.Linesize[0]) * media::numberRow;
    for (int bit = 0; bit < 16; ++bit)
        greys << row[bit * media::columnWidth + media::columnWidth / 2];
    return media::numberFromGreys(greys);
}

QString fileOf(Kind kind)
{
    switch (kind) {
    case Kind::H264Aac:
        return QStringLiteral("h264 aac.mp4");
    case Kind::MjpegPcm:
        return QStringLiteral("mjpeg pcm.avi");
    case Kind::FullRangeGreys:
        return QStringLiteral("full range.avi");
    case Kind::Variable:
        break;
    }
    return QStringLiteral("variable.mkv");
}

} // namespace

void TestFfmsFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    for (const Kind kind : {Kind::H264Aac, Kind::MjpegPcm, Kind::Variable}) {
        const QString made = media::make(kind, clip(kind));
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
}

QString TestFfmsFile::clip(Kind kind) const
{
    return m_dir.filePath(fileOf(kind));
}

void TestFfmsFile::everyPictureByItsNumber_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("count");
    QTest::newRow("H.264 in .mp4") << Kind::H264Aac << media::frames;
    QTest::newRow("MJPEG in .avi") << Kind::MjpegPcm << media::frames;
    QTest::newRow("variable timing in .mkv") << Kind::Variable << 30;
}

// Forwards, backwards and at random, as stepping, the End key and the slider ask: the decoder
// must land on the picture asked for, not on the key frame before it or the one after.
void TestFfmsFile::everyPictureByItsNumber()
{
    QFETCH(Kind, kind);
    QFETCH(int, count);
    FfmsFile file(QFile::encodeName(clip(kind)).toStdString(), {true, false, "YV12", 0});
    QCOMPARE(file.frameCount(), count);
    QCOMPARE(file.width(), media::width);
    QCOMPARE(file.height(), media::height);
    QCOMPARE(file.format(), PictureFormat::YV12);

    QList<int> order;
    for (int n = 0; n < count; ++n)
        order << n;
    for (int n = count - 1; n >= 0; --n)
        order << n;
    QRandomGenerator random(27);
    for (int i = 0; i < 60; ++i)
        order << random.bounded(count);
    for (const int n : order)
        QCOMPARE(numberOf(file.picture(n)), n);
}

void TestFfmsFile::soundByItsSampleNumber_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("tolerance"); // of a sample, against the tone's amplitude of 0.5
    QTest::newRow("PCM in .avi") << Kind::MjpegPcm << 1e-3;
    // AAC keeps the tone's phase, not its exact values.
    QTest::newRow("AAC in .mp4") << Kind::H264Aac << 0.05;
}

// Stretches from anywhere in the clip hold the tone's samples at those numbers, and silence
// past its end; a stretch decoded from the wrong place is out of phase.
void TestFfmsFile::soundByItsSampleNumber()
{
    QFETCH(Kind, kind);
    QFETCH(double, tolerance);
    FfmsFile file(QFile::encodeName(clip(kind)).toStdString(), {true, true, {}, 0});
    QVERIFY(file.hasAudio());
    QCOMPARE(file.sampleRate(), media::sampleRate);
    QCOMPARE(file.channels(), media::channels);
    QVERIFY2(std::abs(file.sampleCount() - qint64(media::seconds) * media::sampleRate) < 2048,
             qPrintable(QString::number(file.sampleCount())));

    for (const qint64 start : {qint64(150000), qint64(1000), qint64(96000 + 77), qint64(0)}) {
        constexpr int count = 2000;
        std::vector<float> floats(count * media::channels);
        std::vector<int16_t> shorts(count * media::channels);
        const bool isFloat = file.sampleFormat() == FFMS_FMT_FLT;
        QVERIFY(isFloat || file.sampleFormat() == FFMS_FMT_S16);
        file.sound(isFloat ? static_cast<void*>(floats.data()) : shorts.data(), start, count);
        // The first 1024 samples of AAC are its encoder's run-up: skipped for the phase.
        for (int i = start == 0 ? 1100 : 0; i < count; ++i) {
            for (int c = 0; c < media::channels; ++c) {
                const size_t at = size_t(i) * media::channels + c;
                const double value = isFloat ? floats[at] : shorts[at] / 32768.0;
                const double expected = media::tone(start + i);
                if (std::abs(value - expected) > tolerance)
                    QFAIL(qPrintable(QStringLiteral("sample %1 of %2: %3, not %4")
                                         .arg(start + i)
                                         .arg(c)
                                         .arg(value)
                                         .arg(expected)));
            }
        }
    }
    // Past the end: silence, not the last samples again.
    std::vector<int16_t> after(4000 * media::channels, 1);
    std::vector<float> afterFloats(4000 * media::channels, 1);
    const bool isFloat = file.sampleFormat() == FFMS_FMT_FLT;
    file.sound(isFloat ? static_cast<void*>(afterFloats.data()) : after.data(),
               file.sampleCount() + 10, 4000);
    if (isFloat)
        QVERIFY(
            std::all_of(afterFloats.begin(), afterFloats.end(), [](float v) { return v == 0; }));
    else
        QVERIFY(std::all_of(after.begin(), after.end(), [](int16_t v) { return v == 0; }));
}

// A later mount of the same file reads the index it left, from the cache folder, never beside the
// video; a file changed since is indexed again.
void TestFfmsFile::indexIsKeptInTheCacheFolder()
{
    const QString source = m_dir.filePath(QStringLiteral("中文 目录/片段.avi"));
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    QVERIFY(QFile::copy(clip(Kind::MjpegPcm), source));
    const QString cacheHome = m_dir.filePath(QStringLiteral("own cache"));
    const ScopedEnvironment restore("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    const QDir cache(cacheHome + QStringLiteral("/morvane/index"));
    const std::string path = QFile::encodeName(source).toStdString();

    {
        FfmsFile first(path, {});
    }
    QCOMPARE(cache.entryList(QDir::Files).size(), 1);
    const QFileInfo index(cache.filePath(cache.entryList(QDir::Files).first()));
    const QDateTime written = index.lastModified();
    // Made again, an index is a new file renamed into place; read, the same file.
    const auto inode = [&index] {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(index.filePath()).constData(), &info) == 0 ? info.st_ino
                                                                                   : ino_t(0);
    };
    const ino_t made = inode();
    QCOMPARE(QDir(QFileInfo(source).path()).entryList(QDir::Files),
             QStringList{QStringLiteral("片段.avi")});

    QTest::qWait(20);
    FfmsFile second(path, {});
    QCOMPARE(cache.entryList(QDir::Files).size(), 1);
    QCOMPARE(inode(), made); // read, not made again
    // and marked as used, so that the cache's pruning keeps it over the indexes of older files
    QVERIFY(QFileInfo(index.filePath()).lastModified() > written);
    QCOMPARE(numberOf(second.picture(57)), 57);

    // Changed in place: its modification time moves, and its old index no longer answers.
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(written.addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    FfmsFile third(path, {});
    QCOMPARE(cache.entryList(QDir::Files).size(), 2);

    // An index cut short (a full disk, an older crash) is made again, not trusted or fatal.
    QStringList names = cache.entryList(QDir::Files);
    names.removeOne(index.fileName());
    const QString current = cache.filePath(names.first()); // the changed file's
    QFile damaged(current);
    QVERIFY(damaged.open(QIODevice::ReadWrite));
    const qint64 whole = damaged.size();
    QVERIFY(damaged.resize(whole / 3));
    damaged.close();
    FfmsFile fourth(path, {});
    QCOMPARE(numberOf(fourth.picture(33)), 33);
    QCOMPARE(QFileInfo(current).size(), whole);
}

QTEST_GUILESS_MAIN(TestFfmsFile)
#include "tst_ffmsfile.moc"
