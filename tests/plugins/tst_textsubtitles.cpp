/*
 * Tests readTextSubtitles by feeding it bytes, a file name and a frame rate. The events rows check
 * the count of parsed events and the start, duration and text of the earliest one. The assScripts
 * rows check that a script is kept byte for byte. The unreadable rows check that the call returns
 * an error. Qt Test pairs each data function with the slot of the same name, and textOf pulls an
 * event's text out of its chunk.
 */
#include "plugins/vsfilter/textsubtitles.h"

#include <QTest>

using namespace morvane::vsfilter;

namespace {

// The event's text: what follows the eighth comma of its chunk.
QByteArray textOf(const SubtitleEvent& event)
{
    // With eight or more commas, at ends one past the eighth: for "a,b,c,d,e,f,g,h,text" the
    // commas sit at 1, 3 … 15, so at reaches 16 and mid returns "text".
    qsizetype at = 0;
    for (int commas = 0; commas < 8 && at >= 0; ++commas)
        at = event.chunk.indexOf(',', at) + 1;
    return event.chunk.mid(at);
}

} // namespace

class TstTextSubtitles : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void assScripts_data();
    void assScripts();
    void unreadable_data();
    void unreadable();
};

void TstTextSubtitles::events_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("fps");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<int>("count");

    // The duration is end minus start: 4000 − 1001 = 2999 ms, with no rounding to whole frames.
    QTest::newRow("SubRip keeps milliseconds")
        << QByteArray("1\r\n00:00:01,001 --> 00:00:04,000\r\n你好\r\n\r\n"
                      "2\r\n00:00:05,000 --> 00:00:06,500\r\n<i>second</i>\r\n\r\n")
        << "a.srt" << 25.0 << qint64(1001) << qint64(2999) << QByteArray("你好") << 2;
    // Events in the file out of order come out in time order.
    QTest::newRow("SubRip backwards")
        << QByteArray("1\n00:00:09,000 --> 00:00:10,000\nlater\n\n"
                      "2\n00:00:01,000 --> 00:00:02,000\nearlier\n\n")
        << "b.srt" << 25.0 << qint64(1000) << qint64(1000) << QByteArray("earlier") << 2;
    // 10:00:01,000 − 00:00:01,000 = 36 000 000 ms.
    QTest::newRow("SubRip, ten hours")
        << QByteArray("1\n00:00:01,000 --> 10:00:01,000\nlong\n\n") << "c.srt" << 25.0
        << qint64(1000) << qint64(36000000) << QByteArray("long") << 1;
    QTest::newRow("WebVTT") << QByteArray("WEBVTT\n\n00:01.000 --> 00:04.000\nhello\n") << "a.vtt"
                            << 25.0 << qint64(1000) << qint64(3000) << QByteArray("hello") << 1;
    // Frame-based: frames 25 to 100 at the rate given.
    QTest::newRow("MicroDVD at 25") << QByteArray("{25}{100}frames\n") << "a.sub" << 25.0
                                    << qint64(1000) << qint64(3000) << QByteArray("frames") << 1;
    // Frame 24 at 24000/1001 fps falls at 24 × 1001 / 24000 s = 1001 ms, and frame 96 at 4004 ms,
    // so the duration is 3003 ms.
    QTest::newRow("MicroDVD at 23.976")
        << QByteArray("{24}{96}frames\n") << "a.sub" << 24000.0 / 1001 << qint64(1001)
        << qint64(3003) << QByteArray("frames") << 1;
    // A rate the file names itself wins over the clip's.
    QTest::newRow("MicroDVD naming its rate")
        << QByteArray("{1}{1}10.000\n{10}{20}own rate\n") << "a.sub" << 25.0 << qint64(1000)
        << qint64(1000) << QByteArray("own rate") << 1;
    // A SYNC lasts until the next one: 3000 − 1000 = 2000 ms. The &nbsp; block only ends it, so
    // count is 1.
    QTest::newRow("SAMI") << QByteArray("<SAMI><BODY><SYNC Start=1000><P Class=CHS>sami text\n"
                                        "<SYNC Start=3000><P Class=CHS>&nbsp;\n</BODY></SAMI>\n")
                          << "a.smi" << 25.0 << qint64(1000) << qint64(2000)
                          << QByteArray("sami text") << 1;
}

void TstTextSubtitles::events()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(double, fps);
    QFETCH(qint64, start);
    QFETCH(qint64, duration);
    QFETCH(QByteArray, first);
    QFETCH(int, count);

    TextSubtitles subtitles;
    // An empty string from readTextSubtitles means success; any text is an error message.
    QCOMPARE(readTextSubtitles(text, name, fps, subtitles), QString());
    QVERIFY(!subtitles.isAssScript);
    QCOMPARE(int(subtitles.events.size()), count);
    // front() is the earliest event, because the "SubRip backwards" row expects events in time
    // order.
    const SubtitleEvent& event = subtitles.events.front();
    QCOMPARE(event.startMs, start);
    QCOMPARE(event.durationMs, duration);
    // On failure, the whole chunk is printed so the fields before the text can be seen.
    QVERIFY2(textOf(event).contains(first), event.chunk.constData());
}

// ASS and SSA go to libass whole, whatever their extension says.
void TstTextSubtitles::assScripts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");

    const QByteArray script("[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\n");
    QTest::newRow(".ass") << script << "a.ass";
    QTest::newRow("ASS named .srt") << script << "a.srt";
    QTest::newRow("broken .ssa") << QByteArray("[Events]\nnonsense\n") << "a.ssa";
}

void TstTextSubtitles::assScripts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);

    TextSubtitles subtitles;
    // Even a broken script is accepted here; errors in it are found only when it is rendered.
    QCOMPARE(readTextSubtitles(text, name, 25, subtitles), QString());
    QVERIFY(subtitles.isAssScript);
    QCOMPARE(subtitles.assScript, text);
}

void TstTextSubtitles::unreadable_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");

    // 4096 bytes spread over 1 to 251, never 0, so no NUL cuts the input short.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 251 + 1);
    QTest::newRow("empty") << QByteArray() << "a.srt";
    QTest::newRow("binary named .srt") << binary << "a.srt";
    QTest::newRow("prose") << QByteArray("just some words\nand more\n") << "a.txt";
}

void TstTextSubtitles::unreadable()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);

    TextSubtitles subtitles;
    const QString error = readTextSubtitles(text, name, 25, subtitles);
    // On failure, the number of events that were parsed anyway is printed.
    QVERIFY2(!error.isEmpty(), qPrintable(QString::number(subtitles.events.size())));
}

QTEST_APPLESS_MAIN(TstTextSubtitles)
#include "tst_textsubtitles.moc"
