// The .d2v reader on its own: the settings and data lines it takes from a project's text, the
// faults it names, and which pictures each frame's fields come from under each field operation.

#include "plugins/dgdecode/d2vproject.h"
#include "plugins/dgdecode/fieldorder.h"
#include "plugins/dgdecode/sourceerror.h"

#include <QTest>

using namespace morvane::plugins;

namespace {

// A version 16 project as the indexer writes it, with `lines` as its data lines.
QByteArray projectText(const QByteArray& lines, const QByteArray& settings = {})
{
    return "DGIndexProjectFile16\r\n2\r\nC:\\DVD\\VIDEO_TS\\VTS_01_1.VOB\r\nsub\\VTS_01_2."
           "VOB\r\n\r\n"
           "Stream_Type=1\r\nMPEG_Type=2\r\n"
           "iDCT_Algorithm=6 (1:MMX 2:SSEMMX 3:SSE2MMX 4:FPU 5:REF 6:SKALSSE 7:SIMPLE)\r\n"
           "YUVRGB_Scale=1 (0:TVScale 1:PCScale)\r\nLuminance_Filter=0,0 (Gamma, Offset)\r\n"
           "Clipping=0,0,0,0 (ClipLeft, ClipRight, ClipTop, ClipBottom)\r\nAspect_Ratio=16:9\r\n"
           "Picture_Size=720x480\r\nField_Operation=0 (0:None 1:ForcedFilm 2:RawFrames)\r\n"
           "Frame_Rate=29970 (30000/1001)\r\nLocation=0,0,1,1f\r\n" +
           settings + "\r\n" + lines + "\r\nFINISHED  80.00% FILM\r\n";
}

// Returns the SourceError's message, or an empty string when the text parses. Only SourceError is
// caught, so any other exception fails the test.
QString parseError(const QByteArray& text)
{
    try {
        parseD2v(std::string_view(text.constData(), size_t(text.size())), "/dvd/");
    } catch (const SourceError& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

// QTest runs these slots in order, and each _data slot supplies the rows for the slot of the same
// name.
class TestD2vProject : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheIndexerWrites();
    void olderVersionAndRateLine();
    void faultsAreNamed_data();
    void faultsAreNamed();
    void framesFollowTheFieldOperation_data();
    void framesFollowTheFieldOperation();
};

void TestD2vProject::readsWhatTheIndexerWrites()
{
    const QByteArray text =
        projectText("900 5 0 2048 0 1 1 32 93 b2 b2 a2\r\nd00 5 1 0 2 1 2 92 b2 a2 ff",
                    "MPEG2_Transport_PID=1011,1100,1001\r\nTransport_Packet_Size=192\r\n");
    const D2vProject project = parseD2v(text.toStdString(), "/dvd/");
    QCOMPARE(project.version, 16);
    QCOMPARE(project.transportPacketSize, 192);
    QCOMPARE(project.videoPid, 0x1011);
    // A Windows drive path is looked for beside the project; a relative one under its folder.
    QCOMPARE(project.files,
             (std::vector<std::string>{"/dvd/VTS_01_1.VOB", "/dvd/sub/VTS_01_2.VOB"}));
    QCOMPARE(project.width, 720);
    QCOMPARE(project.height, 480);
    QCOMPARE(project.rateNum, 30000);
    QCOMPARE(project.rateDen, 1001);
    QCOMPARE(project.groups.size(), size_t(2));
    QCOMPARE(project.groups[0].position, 2048);
    QCOMPARE(project.groups[1].file, 1);
    // The second group starts after the first line's five pictures, 32 93 b2 b2 a2; with the
    // second line's three, the total is 8.
    QCOMPARE(project.groups[1].firstPicture, 5);
    QCOMPARE(project.groups[1].line, 21);
    QCOMPARE(project.pictureCount, 8);                     // "ff" ends the data, not a picture
    QVERIFY(!project.groups[0].pictures[0].standsAlone()); // 32: a leading B
    // In the flags' low two bits, bit 1 is top_field_first and bit 0 is repeat_first_field, as the
    // film rows' d3 d0 d1 d2 show; 93 sets both.
    QVERIFY(project.groups[0].pictures[1].repeatFirstField());
    QVERIFY(project.groups[0].pictures[1].topFieldFirst());
}

void TestD2vProject::olderVersionAndRateLine()
{
    // As an older version writes it: the rate in thousandths alone.
    QByteArray text = projectText("900 5 0 0 0 0 0 d2 ff");
    // 23976 thousandths reads as 24000/1001, just as 29970 reads as 30000/1001.
    text.replace("Frame_Rate=29970 (30000/1001)", "Frame_Rate=23976");
    text.replace("DGIndexProjectFile16", "DGIndexProjectFile14");
    const D2vProject project = parseD2v(text.toStdString(), "");
    QCOMPARE(project.version, 14);
    QCOMPARE(project.rateNum, 24000);
    QCOMPARE(project.rateDen, 1001);
}

void TestD2vProject::faultsAreNamed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("what");
    const QByteArray good = projectText("900 5 0 0 0 0 0 d2 ff");
    QTest::newRow("empty") << QByteArray() << "工程文件是空的";
    QTest::newRow("not a project") << QByteArray("[Script Info]\n") << "不是 DVD 工程文件";
    QTest::newRow("unknown version")
        << QByteArray(good).replace("File16", "File7") << "版本 7 不认识";
    QTest::newRow("no version") << QByteArray(good).replace("File16", "File") << "版本号无法识别";
    // Only the file-count line matches "\r\n2\r\n", so this changes just that line.
    QTest::newRow("file count") << QByteArray(good).replace("\r\n2\r\n", "\r\nzwei\r\n")
                                << "第 2 行应是源文件的个数";
    // Three files are counted but only one is named, so the reader finds no second name.
    QTest::newRow("fewer files than counted")
        << QByteArray("DGIndexProjectFile16\n3\na.vob\n") << "应是第 2 个源文件的名字";
    QTest::newRow("no picture size")
        << QByteArray(good).replace("Picture_Size=720x480", "") << "没有画面尺寸";
    QTest::newRow("bad picture size")
        << QByteArray(good).replace("Picture_Size=720x480", "Picture_Size=720*480")
        << "第 13 行的画面尺寸无法识别";
    QTest::newRow("bad rate") << QByteArray(good).replace("(30000/1001)", "(30000/0)")
                              << "第 15 行的帧率无法识别";
    QTest::newRow("bad field operation")
        << QByteArray(good).replace("Field_Operation=0", "Field_Operation=5")
        << "场处理方式无法识别";
    QTest::newRow("luminance filter")
        << QByteArray(good).replace("Luminance_Filter=0,0", "Luminance_Filter=20,5") << "亮度滤镜";
    QTest::newRow("clipping larger than the picture")
        << QByteArray(good).replace("Clipping=0,0,0,0", "Clipping=400,400,0,0") << "比画面还大";
    QTest::newRow("bad transport packet size")
        << projectText("900 5 0 0 0 0 0 d2 ff", "Transport_Packet_Size=189\r\n")
        << "第 17 行的传输包大小无法识别";
    QTest::newRow("bad transport PID")
        << projectText("900 5 0 0 0 0 0 d2 ff", "MPEG2_Transport_PID=e0g,0,e0\r\n")
        << "第 17 行的传输流 PID 无法识别";
    QTest::newRow("no data lines") << projectText("") << "没有数据行";
    QTest::newRow("short data line") << projectText("900 5 0 0 0") << "第 18 行的数据不完整";
    // The file field counts from 0, so 2 means the third file, and the message counts from 1.
    QTest::newRow("file past the list")
        << projectText("900 5 2 0 0 0 0 d2 ff") << "第 18 行指向第 3 个源文件，而文件列表只有 2 个";
    QTest::newRow("negative position")
        << projectText("900 5 0 -5 0 0 0 d2 ff") << "第 18 行的数据无法识别";
    QTest::newRow("bad flags") << projectText("900 5 0 0 0 0 0 d2 zz ff")
                               << "第 18 行的图像标志“zz”无法识别";
    // "ff" comes straight after the fixed fields, with no picture flags before it.
    QTest::newRow("line without pictures")
        << projectText("900 5 0 0 0 0 0 ff") << "第 18 行没有图像";
}

void TestD2vProject::faultsAreNamed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, what);
    const QString error = parseError(text);
    QVERIFY2(error.contains(what), qPrintable(error));
}

void TestD2vProject::framesFollowTheFieldOperation_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QString>("frames"); // each frame as top/bottom picture

    // 3:2 film, (top_field_first, repeat_first_field) = (1,1) (0,0) (0,1) (1,0): fields
    // A A A B B C C C D D, two by two.
    const QByteArray film = "d3 d0 d1 d2 d3 d0 d1 d2";
    // Traced: d3 gives T0 B0 T0, d0 gives B1 T1, d1 gives B2 T2 B2, and d2 gives T3 B3. Taken two
    // by two, that is 0/0 0/1 1/2 2/2 3/3. Forced film and raw frames ignore the flags and give
    // one frame per picture.
    QTest::newRow("pulldown") << 0 << film << "0/0 0/1 1/2 2/2 3/3 4/4 4/5 5/6 6/6 7/7";
    QTest::newRow("forced film") << 1 << film << "0/0 1/1 2/2 3/3 4/4 5/5 6/6 7/7";
    QTest::newRow("raw frames") << 2 << film << "0/0 1/1 2/2 3/3 4/4 5/5 6/6 7/7";
    QTest::newRow("plain video") << 0 << QByteArray("d2 d2 d2") << "0/0 1/1 2/2";
    QTest::newRow("bottom field first") << 0 << QByteArray("d0 d0") << "0/0 1/1";
    // One repeated field and no more: the last field stands alone.
    QTest::newRow("odd field count") << 0 << QByteArray("d3 d0") << "0/0 0/1 1/1";
    // Two top fields in a row (flags that break the alternation): the first one's picture.
    QTest::newRow("broken alternation") << 0 << QByteArray("d3 d2") << "0/0 0/0 1/1";
}

void TestD2vProject::framesFollowTheFieldOperation()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, flags);
    QFETCH(QString, frames);
    // The pictures split over two groups, so that the field order carries across lines.
    const QList<QByteArray> each = flags.split(' ');
    // With eight flags each line gets four; with three, the first line gets one and the second
    // two. "ff" ends only the second line.
    const qsizetype half = each.size() / 2;
    const QByteArray lines = "900 5 0 0 0 0 0 " + each.mid(0, half).join(' ') +
                             "\r\n900 5 0 4096 0 0 0 " + each.mid(half).join(' ') + " ff";
    QByteArray text = projectText(lines);
    // Only the value is replaced; the line's "(0:None ...)" legend stays as it was.
    text.replace(QByteArray("Field_Operation=0"),
                 QByteArray("Field_Operation=").append(QByteArray::number(operation)));
    const D2vProject project = parseD2v(text.toStdString(), "");
    QStringList got;
    // framesOf gives each output frame the picture numbers its top and bottom fields come from.
    for (const FrameFields& f : framesOf(project))
        got << QStringLiteral("%1/%2").arg(f.top).arg(f.bottom);
    QCOMPARE(got.join(' '), frames);
}

// Q_OBJECT is declared in this .cpp, so moc's output for it is included here.
QTEST_MAIN(TestD2vProject)
#include "tst_d2vproject.moc"
