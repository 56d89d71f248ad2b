/*
 * Checks generatedLineOrigin, which takes the script as generated, the text now in the pane and a
 * 1-based line number, and names the option group and control that produced that line. The first
 * test turns on one group at a time over plainSettings and checks both where composeScript puts
 * its fragment and which origin that line reports. The second edits the generated text in several
 * ways and checks that an origin is given only while the line still reads as generated, at the
 * same place.
 */
#include "core/script.h"
#include "core/scriptlines.h"

#include <QTest>
#include <functional>

using namespace morvane;
// QTest columns and QFETCH need the enum and the function type registered as metatypes.
Q_DECLARE_METATYPE(ScriptLineSource)

using Setting = std::function<void(ScriptSettings&)>;
Q_DECLARE_METATYPE(Setting)

class TestScriptLines : public QObject
{
    Q_OBJECT

private slots:
    void eachGroupsLineNamesIt_data();
    void eachGroupsLineNamesIt();
    void noOriginUnlessTheLineIsStillGenerated_data();
    void noOriginUnlessTheLineIsStillGenerated();
};

namespace {

// A script as generating writes it, every option group off.
ScriptSettings plainSettings()
{
    // Unlike the script tests' initialForm, frameRateText is left unset and a video path is filled
    // in.
    ScriptSettings s;
    s.programFolder = QStringLiteral("D:\\Tools");
    s.loaderText = QStringLiteral("DirectShowSource");
    s.colourSpaceText = QStringLiteral("ConvertToYV12");
    s.videoPath = QStringLiteral("E:\\video\\clip.avi");
    return s;
}

} // namespace

void TestScriptLines::eachGroupsLineNamesIt_data()
{
    QTest::addColumn<Setting>("turnOn"); // the group switched on, its fragment as it makes it
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<int>("line");
    QTest::addColumn<ScriptLineSource>("source");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("control");

    using S = ScriptLineSource;
    QTest::newRow("source") << Setting([](ScriptSettings& s) {
        // The comma operator makes the two assignments one statement.
        s.loaderIndex = 1, s.loaderText = "AVISource";
    }) << "AVISource(\"E:\\video\\clip.avi\")"
                            << 8 << S::Source << "挂载方式"
                            << "视频";
    // An empty control string is what a row expects when the group reports no control.
    QTest::newRow("colour space") << Setting([](ScriptSettings& s) {
        s.colourSpaceText = "ConvertToRGB32";
    }) << "ConvertToRGB32()" << 9 << S::ColourSpace
                                  << "颜色环境"
                                  << "";
    QTest::newRow("crop") << Setting([](ScriptSettings& s) { s.crop = "crop(8,0,-8,-0)"; })
                          << "crop(8,0,-8,-0)" << 10 << S::Crop << "裁剪(数字必须为偶数)"
                          << "";
    QTest::newRow("resize") << Setting(
                                   [](ScriptSettings& s) { s.resize = "LanczosResize(640,480)"; })
                            << "LanczosResize(640,480)" << 11 << S::Resize << "调整宽高比"
                            << "";
    // The three text subtitles share one group label and differ only in their control.
    QTest::newRow("text subtitle 1")
        << Setting([](ScriptSettings& s) { s.subtitle1 = "TextSub(\"a.ass\")"; })
        << "TextSub(\"a.ass\")" << 12 << S::TextSubtitle1 << "添加字幕（srt、ssa、ass、等）"
        << "字幕1";
    QTest::newRow("text subtitle 2")
        << Setting([](ScriptSettings& s) { s.subtitle2 = "TextSub(\"b.srt\")"; })
        << "TextSub(\"b.srt\")" << 13 << S::TextSubtitle2 << "添加字幕（srt、ssa、ass、等）"
        << "字幕2";
    QTest::newRow("text subtitle 3")
        << Setting([](ScriptSettings& s) { s.subtitle3 = "TextSub(\"c.ssa\")"; })
        << "TextSub(\"c.ssa\")" << 14 << S::TextSubtitle3 << "添加字幕（srt、ssa、ass、等）"
        << "字幕3";
    // The image subtitle has its own group but reports the same control label as the first text
    // subtitle.
    QTest::newRow("image subtitle")
        << Setting([](ScriptSettings& s) { s.vobSub = "VobSub(\"d\")"; }) << "VobSub(\"d\")" << 15
        << S::ImageSubtitle << "添加字幕（idx、sub）"
        << "字幕1";
    QTest::newRow("borders") << Setting(
                                    [](ScriptSettings& s) { s.borders = "AddBorders(0,8,0,8)"; })
                             << "AddBorders(0,8,0,8)" << 16 << S::Borders << "加黑边"
                             << "";
    // Sharpen and denoise share a group label and are told apart by control.
    QTest::newRow("sharpen") << Setting([](ScriptSettings& s) { s.sharpen = "Sharpen(0.5)"; })
                             << "Sharpen(0.5)" << 17 << S::Sharpen << "滤镜"
                             << "锐化滤镜";
    QTest::newRow("denoise") << Setting([](ScriptSettings& s) { s.denoise = "UnDot()"; })
                             << "UnDot()" << 18 << S::Denoise << "滤镜"
                             << "降噪滤镜";
    QTest::newRow("Tweak") << Setting([](ScriptSettings& s) { s.tweak = "Tweak(0,1,0,1)"; })
                           << "Tweak(0,1,0,1)" << 19 << S::Tweak << "综合滤镜"
                           << "";
    QTest::newRow("Trim") << Setting([](ScriptSettings& s) { s.trim = "Trim(10,20)"; })
                          << "Trim(10,20)" << 20 << S::Trim << "段落截取-计算器"
                          << "段落截取的代码为";
    QTest::newRow("Levels") << Setting(
                                   [](ScriptSettings& s) { s.levels = "Levels(0,1.4,255,0,255) "; })
                            << "Levels(0,1.4,255,0,255) " << 21 << S::Levels << "Levels"
                            << "";
    QTest::newRow("flip") << Setting([](ScriptSettings& s) { s.flip = "FlipVertical()"; })
                          << "FlipVertical()" << 22 << S::Flip << "倒转图像(头下脚上)"
                          << "";
}

// With the group on, its fragment is on that line of the generated script, and the line names
// the group, whatever the other lines hold.
void TestScriptLines::eachGroupsLineNamesIt()
{
    QFETCH(Setting, turnOn);
    QFETCH(QString, fragment);
    QFETCH(int, line);
    QFETCH(ScriptLineSource, source);
    QFETCH(QString, group);
    QFETCH(QString, control);
    ScriptSettings settings = plainSettings();
    turnOn(settings);
    const QString script = composeScript(settings).text;
    // Lines are 1-based, hence line - 1; value returns an empty string past the end, so a short
    // script fails the compare instead of asserting.
    QCOMPARE(script.split(QStringLiteral("\r\n")).value(line - 1), fragment);

    // Passing the same text as generated and current asks about a line that has not changed.
    const std::optional<LineOrigin> origin = generatedLineOrigin(script, script, line);
    QVERIFY(origin);
    QCOMPARE(origin->source, source);
    QCOMPARE(origin->group, group);
    QCOMPARE(origin->control, control);
}

void TestScriptLines::noOriginUnlessTheLineIsStillGenerated_data()
{
    QTest::addColumn<QString>("current"); // %1 is the generated script
    QTest::addColumn<QString>("generatedCrop");
    QTest::addColumn<int>("line");
    QTest::addColumn<bool>("named");

    // Only the part after the bar names a change: lf turns CRLF into bare LF, add puts a note line
    // on top, anything else replaces the crop text.
    QTest::newRow("unchanged") << "%1"
                               << "crop(8,0,-8,-0)" << 10 << true;
    // A pane whose line ends are bare LF still matches line for line.
    QTest::newRow("the pane with bare line feeds") << "%1|lf"
                                                   << "crop(8,0,-8,-0)" << 10 << true;
    QTest::newRow("the line edited") << "%1|crop(8,0,-9,-0)"
                                     << "crop(8,0,-8,-0)" << 10 << false;
    QTest::newRow("another line edited") << "%1|crop(8,0,-9,-0)"
                                         << "crop(8,0,-8,-0)" << 11 << true;
    QTest::newRow("a line added above") << "%1|add"
                                        << "crop(8,0,-8,-0)" << 10 << false;
    QTest::newRow("a piece with a line break of its own") << "%1"
                                                          << "crop(8,0,-8,-0)\r\nx" << 10 << false;
    QTest::newRow("the fixed header") << "%1"
                                      << "crop(8,0,-8,-0)" << 1 << false;
    // The script has 22 lines, so 23 is past its end.
    QTest::newRow("past the script") << "%1"
                                     << "crop(8,0,-8,-0)" << 23 << false;
}

void TestScriptLines::noOriginUnlessTheLineIsStillGenerated()
{
    QFETCH(QString, current);
    QFETCH(QString, generatedCrop);
    QFETCH(int, line);
    QFETCH(bool, named);
    ScriptSettings settings = plainSettings();
    settings.crop = generatedCrop;
    const QString generated = composeScript(settings).text;
    QString pane = generated;
    // For a plain %1 there is no bar, so section yields an empty string and the pane stays as
    // generated.
    const QString change = current.section(QLatin1Char('|'), 1);
    if (change == QLatin1String("lf"))
        pane.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (change == QLatin1String("add"))
        pane.prepend(QStringLiteral("# a note\r\n"));
    else if (!change.isEmpty())
        pane.replace(generatedCrop, change);
    QCOMPARE(generatedLineOrigin(generated, pane, line).has_value(), named);
}

QTEST_MAIN(TestScriptLines)
#include "tst_scriptlines.moc"
