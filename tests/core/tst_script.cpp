/*
 * Checks composeScript, which turns a ScriptSettings form into script text, against exact expected
 * text built from a fixed plugin header, and checks trimStart, which reads the first frame out of
 * a Trim call. The fixtures build on each other: initialForm sets the fields every script needs,
 * workedExample adds several filter groups, and each test changes a few fields before composing.
 * Lines are found by splitting on CRLF, so index 7 is the eighth line: the loader call, after six
 * header lines and one blank line.
 */
#include "core/codepage.h"
#include "core/script.h"

#include <QTest>

using namespace morvane;

namespace {

// The form at its initial state: every group off, first item in every list.
ScriptSettings initialForm()
{
    ScriptSettings s;
    s.programFolder = QStringLiteral("D:\\Tools");
    s.loaderText = QStringLiteral("DirectShowSource");
    s.frameRateText = QStringLiteral("不改变帧率");
    s.colourSpaceText = QStringLiteral("ConvertToYV12");
    return s;
}

// Starts from initialForm and adds the video path, a frame rate picked from the list (index 1,
// text 23.976) and four filter groups; the Levels text keeps its trailing space, which reaches the
// output unchanged.
ScriptSettings workedExample()
{
    ScriptSettings s = initialForm();
    s.videoPath = QStringLiteral("E:\\video\\clip.avi");
    s.frameRateIndex = 1;
    s.frameRateText = QStringLiteral("23.976");
    s.crop = QStringLiteral("crop(8,0,-8,-0)");
    s.resize = QStringLiteral("LanczosResize(640,480)");
    s.subtitle1 = QStringLiteral("TextSub(\"E:\\video\\clip.ass\")");
    s.levels = QStringLiteral("Levels(0,1.4,255,0,255) ");
    return s;
}

// The six lines composeScript writes first: each plugin path is programFolder, the LP folder and
// the file name joined by a backslash, each followed by a comment line, and every line ends in
// CRLF.
const QString header = QStringLiteral("LoadPlugin(\"D:\\Tools\\LP\\UnDot.dll\")\r\n"
                                      "#加载降噪滤镜\r\n"
                                      "LoadPlugin(\"D:\\Tools\\LP\\VSFilter.dll\")\r\n"
                                      "#加载字幕插件\r\n"
                                      "LoadPlugin(\"D:\\Tools\\LP\\DGDecode.dll\")\r\n"
                                      "#加载用于解码DVD（.d2v）的mpeg2格式的插件\r\n");

} // namespace

class TestScript : public QObject
{
    Q_OBJECT

private slots:
    void workedExampleByteForByte();
    void initialFormScript();
    void lineEight_data();
    void lineEight();
    void linuxSeparator();
    void piecesWithLineBreaksAddLines();
    void sourceIsTheScriptUpToItsColourSpace_data();
    void sourceIsTheScriptUpToItsColourSpace();
    void trimStart_data();
    void trimStart();
};

void TestScript::workedExampleByteForByte()
{
    const GeneratedScript g = composeScript(workedExample());
    // After the header come a blank line, the loader call with path and chosen rate, the colour
    // space with () added, the three filled groups, eight empty lines for the unset groups between
    // the first subtitle and Levels, then Levels and an empty last line.
    const QString expected =
        header +
        QStringLiteral("\r\n"
                       "DirectShowSource(\"E:\\video\\clip.avi\",23.976,convertFPS=True)\r\n"
                       "ConvertToYV12()\r\n"
                       "crop(8,0,-8,-0)\r\n"
                       "LanczosResize(640,480)\r\n"
                       "TextSub(\"E:\\video\\clip.ass\")\r\n"
                       "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                       "Levels(0,1.4,255,0,255) \r\n");
    QCOMPARE(g.text, expected);
    QCOMPARE(g.pluginHeader, header);
    // Its 26 Chinese characters take two bytes each in code page 936 and GB18030, three in UTF-8.
    QCOMPARE(toGb18030(g.text).size(), 384);
#if defined(Q_OS_WIN)
    QCOMPARE(toCodePage(g.text).size(), 384);
#else
    // Away from Windows toCodePage gives 26 bytes more than GB18030, one more byte for each
    // Chinese character, which matches the UTF-8 count given above.
    QCOMPARE(toCodePage(g.text).size(), 410);
#endif
    // 21 line ends: six in the header, one blank, one each for loader, colour space, crop, resize,
    // subtitle and Levels, and eight empty group lines.
    QCOMPARE(g.text.count(QStringLiteral("\r\n")), 21);
}

void TestScript::initialFormScript()
{
    // With an empty video path the loader still writes the quotes, and with the initial frame-rate
    // choice no rate argument is written.
    const GeneratedScript g = composeScript(initialForm());
    // Thirteen empty filter lines follow the colour space, the last without a line end.
    QCOMPARE(g.text, header +
                         QStringLiteral("\r\nDirectShowSource(\"\",convertFPS=True)\r\n"
                                        "ConvertToYV12()") +
                         QStringLiteral("\r\n").repeated(13));
    // 21 CRLFs split the text into 22 pieces, the last being the empty twenty-second line.
    QCOMPARE(g.text.split(QStringLiteral("\r\n")).size(), 22);
}

void TestScript::lineEight_data()
{
    QTest::addColumn<int>("loaderIndex");
    QTest::addColumn<QString>("loaderText");
    QTest::addColumn<int>("frameRateIndex");
    QTest::addColumn<QString>("frameRateText");
    QTest::addColumn<QString>("line");

    const QString dss = QStringLiteral("DirectShowSource");
    // Index 0, the keep-rate item, writes no rate argument.
    QTest::newRow("keep rate") << 0 << dss << 0 << "不改变帧率"
                               << "DirectShowSource(\"E:\\video\\clip.avi\",convertFPS=True)";
    // With no list item (index -1) the typed text becomes the rate argument as it stands.
    QTest::newRow("typed 30, no item")
        << 0 << dss << -1 << "30"
        << "DirectShowSource(\"E:\\video\\clip.avi\",30,convertFPS=True)";
    // Another index also copies the item's text, even the prompt item at index 4.
    QTest::newRow("prompt item untyped")
        << 0 << dss << 4 << "自己填写帧率"
        << "DirectShowSource(\"E:\\video\\clip.avi\",自己填写帧率,convertFPS=True)";
    // An emptied rate still writes its comma, leaving an empty argument between the path and
    // convertFPS.
    QTest::newRow("emptied rate") << 0 << dss << -1 << ""
                                  << "DirectShowSource(\"E:\\video\\clip.avi\",,convertFPS=True)";
    // With loaders 1 and 2 only the path is passed; the rate and convertFPS are dropped whatever
    // the rate choice.
    QTest::newRow("AVISource ignores rate") << 1 << "AVISource" << 2 << "25.000"
                                            << "AVISource(\"E:\\video\\clip.avi\")";
    QTest::newRow("MPEG2Source ignores rate") << 2 << "MPEG2Source" << -1 << "30"
                                              << "MPEG2Source(\"E:\\video\\clip.avi\")";
}

void TestScript::lineEight()
{
    QFETCH(int, loaderIndex);
    QFETCH(QString, loaderText);
    QFETCH(int, frameRateIndex);
    QFETCH(QString, frameRateText);
    QFETCH(QString, line);

    ScriptSettings s = workedExample();
    s.loaderIndex = loaderIndex;
    s.loaderText = loaderText;
    s.frameRateIndex = frameRateIndex;
    s.frameRateText = frameRateText;
    QCOMPARE(composeScript(s).text.split(QStringLiteral("\r\n")).at(7), line);
}

void TestScript::linuxSeparator()
{
    ScriptSettings s = initialForm();
    s.programFolder = QStringLiteral("/opt/morvane");
    // The separator joins folder, LP and file name; the LoadPlugin calls are the even lines, the
    // odd ones are the comments between them.
    s.separator = QLatin1Char('/');
    const QStringList lines = composeScript(s).text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(0), QStringLiteral("LoadPlugin(\"/opt/morvane/LP/UnDot.dll\")"));
    QCOMPARE(lines.at(2), QStringLiteral("LoadPlugin(\"/opt/morvane/LP/VSFilter.dll\")"));
    QCOMPARE(lines.at(4), QStringLiteral("LoadPlugin(\"/opt/morvane/LP/DGDecode.dll\")"));
}

void TestScript::piecesWithLineBreaksAddLines()
{
    ScriptSettings s = workedExample();
    // Pieces are copied verbatim: the quote inside the path is not escaped and its CRLF is kept.
    s.videoPath = QStringLiteral("a\"b\r\nc");
    s.subtitle2 = QStringLiteral("TextSub(\"x\r\ny\r\n\")");
    const QString text = composeScript(s).text;
    QVERIFY(
        text.contains(QStringLiteral("DirectShowSource(\"a\"b\r\nc\",23.976,convertFPS=True)")));
    // Each embedded CRLF adds a line: one in the path and two in the second subtitle, so 22 + 3
    // pieces.
    QCOMPARE(text.split(QStringLiteral("\r\n")).size(), 22 + 3);
}

void TestScript::sourceIsTheScriptUpToItsColourSpace_data()
{
    QTest::addColumn<int>("loaderIndex");
    QTest::addColumn<QString>("loaderText");
    QTest::addColumn<QString>("colourSpace");
    QTest::addColumn<QString>("trim");
    QTest::addColumn<QString>("sourceLines");
    QTest::addColumn<int>("sourceFirst");

    // sourceFirst is the start frame read from trim, 0 when trim is empty.
    QTest::newRow("worked example")
        << 0 << "DirectShowSource"
        << "ConvertToYV12"
        << ""
        << "DirectShowSource(\"E:\\video\\clip.avi\",23.976,convertFPS=True)\r\nConvertToYV12()"
        << 0;
    QTest::newRow("MPEG2Source, RGB, trimmed")
        << 2 << "MPEG2Source"
        << "ConvertToRGB32"
        << "Trim(120,480)"
        << "MPEG2Source(\"E:\\video\\clip.avi\")\r\nConvertToRGB32()" << 120;
}

// Everything after the colour space is the result's own: the source must keep none of it, and
// must be the very lines the result starts from, or the two would not show the same pictures.
void TestScript::sourceIsTheScriptUpToItsColourSpace()
{
    QFETCH(int, loaderIndex);
    QFETCH(QString, loaderText);
    QFETCH(QString, colourSpace);
    QFETCH(QString, trim);
    QFETCH(QString, sourceLines);
    QFETCH(int, sourceFirst);

    ScriptSettings s = workedExample();
    s.loaderIndex = loaderIndex;
    s.loaderText = loaderText;
    s.colourSpaceText = colourSpace;
    s.trim = trim;
    // Flip is set so that a group far past the colour space is present, yet it must not show up in
    // source.
    s.flip = QStringLiteral("FlipVertical()");
    const GeneratedScript g = composeScript(s);
    // source is the header, the blank line, the loader and the colour space, with no final line
    // end; the text goes on with a CRLF and the crop line.
    QCOMPARE(g.source, header + QStringLiteral("\r\n") + sourceLines);
    QVERIFY(g.text.startsWith(g.source + QStringLiteral("\r\ncrop(8,0,-8,-0)\r\n")));
    QCOMPARE(g.sourceFirst, sourceFirst);
}

void TestScript::trimStart_data()
{
    QTest::addColumn<QString>("trim");
    QTest::addColumn<int>("start");

    QTest::newRow("calculator's") << "Trim(2397,4794)" << 2397;
    QTest::newRow("to the end") << "Trim(50,0)" << 50;
    // Leading and trailing spaces, spaces around the parentheses and the comma, and lower case are
    // all accepted.
    QTest::newRow("typed, spaced, lower case") << "  trim ( 7 , -10 ) " << 7;
    // A single argument is read as the start as well.
    QTest::newRow("one argument") << "Trim(12)" << 12;
    QTest::newRow("none") << "" << 0;
    // Each row from here gives 0: a start that is not a plain non-negative number, no Trim call at
    // all, or a Trim that does not begin the text.
    QTest::newRow("not a number") << "Trim(a,10)" << 0;
    QTest::newRow("negative start") << "Trim(-5,10)" << 0;
    // 99999999999 is past the int maximum of 2147483647, so it gives 0 rather than a wrapped
    // value.
    QTest::newRow("too large") << "Trim(99999999999,1)" << 0;
    QTest::newRow("another call") << "Levels(0,1,255,0,255)" << 0;
    QTest::newRow("trim inside another") << "FlipVertical().Trim(3,9)" << 0;
}

void TestScript::trimStart()
{
    QFETCH(QString, trim);
    QFETCH(int, start);
    QCOMPARE(morvane::trimStart(trim), start);
}

// No application object is created; these tests need none.
QTEST_APPLESS_MAIN(TestScript)
#include "tst_script.moc"
