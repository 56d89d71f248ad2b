// LP/UnDot.dll in the real AviSynth+, through a real preview process: loaded by the generated
// script's own LoadPlugin line, called as the generated script calls it ("undot().undot()", in
// lower case), on every format the colour-space list gives and a few more. Each script checks
// its own result, in the engine, against the same filter written in AviSynth+'s Expr (relative
// pixels, per plane), so a wrong plane, pitch or packing fails the open with the difference.

#include "tests/plugins/realengine.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QTest>

using namespace morvane;
using namespace morvane::test;

class TestLpUnDot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void undotTwiceIsTheDefinitionTwice_data();
    void undotTwiceIsTheDefinitionTwice();
    void otherFormatsFailWithUnDotsMessage();

private:
    ScriptFolder m_scripts;
};

namespace {

// Script functions: UnDot by its definition in Expr over planar clips (YUY2 as YV16 and packed
// RGB as planar RGB, which keep every byte; Expr takes neither packed form), and the largest
// difference between two clips over every plane of frame 0.
const char* const definition = R"(function UnDotByExpr(clip c) {
  n = "x[-1,-1] x[0,-1] x[1,-1] x[-1,0] x[1,0] x[-1,1] x[0,1] x[1,1]"
  edge = "sx 0 == sy 0 == or sx width 1 - == or sy height 1 - == or "
  e = edge + "x x " + n + " min min min min min min min " + n + " max max max max max max max clip ?"
  return c.IsPlanarRGBA() ? c.Expr(e, e, e, e) : c.Expr(e)
}
function AsPlanar(clip c) {
  return c.IsYUY2() ? c.ConvertToYV16() : c.IsRGB32() ? c.ConvertToPlanarRGBA() : c.IsRGB24() ? c.ConvertToPlanarRGB() : c
}
function PlaneMost(clip p) {
  current_frame = 0
  return YPlaneMax(p)
}
function MostApart(clip a, clip b) {
  a = AsPlanar(a)
  b = AsPlanar(b)
  e = "x y - abs"
  d = a.IsPlanarRGBA() ? Expr(a, b, e, e, e, e) : Expr(a, b, e)
  m = d.IsRGB() ? Max(PlaneMost(d.ExtractR()), PlaneMost(d.ExtractG()), PlaneMost(d.ExtractB())) : d.IsY() ? PlaneMost(d) : Max(PlaneMost(d.ExtractY()), PlaneMost(d.ExtractU()), PlaneMost(d.ExtractV()))
  return d.IsPlanarRGBA() ? Max(m, PlaneMost(d.ExtractA())) : m
}
)";

// Three planes of a pattern with a dot of some size at nearly every sample.
const char* const pattern =
    R"("sx 7 * sy 13 * + sx sy * 31 * + 255 %", "sx 5 * sy 3 * + sx sy * 17 * + 255 %", "sx 11 * sy 3 * + sx sy * 7 * + 255 %")";

} // namespace

void TestLpUnDot::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    const QString why = useRealEngine(m_scripts);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestLpUnDot::undotTwiceIsTheDefinitionTwice_data()
{
    QTest::addColumn<QString>("source"); // the lines that make the clip, as the script's last
    const QString blank =
        QStringLiteral("BlankClip(width=%1, height=%2, pixel_type=\"%3\", length=3)");
    const QString patterned = blank + QStringLiteral(".Expr(%4)");
    const QString p = QLatin1String(pattern);
    const QString rgba = p + QStringLiteral(", \"sx sy * 255 %\"");
    // As the generated script has it: a source, then the colour-space list's conversion.
    const QString source = patterned.arg(636).arg(480).arg(QStringLiteral("RGBAP"), rgba) +
                           QStringLiteral(".ConvertToRGB32()\r\n");
    for (const char* conversion :
         {"ConvertToYV12", "ConvertToYUY2", "ConvertToRGB", "ConvertToRGB24", "ConvertToRGB32"}) {
        QTest::newRow(conversion) << source + QLatin1String(conversion) + QStringLiteral("()");
    }
    // Odd sizes, where the format allows them.
    QTest::newRow("YV12 62x46, chroma 31x23")
        << patterned.arg(62).arg(46).arg(QStringLiteral("YV12"), p);
    QTest::newRow("YUY2 62x47") << patterned.arg(62).arg(47).arg(QStringLiteral("YV16"), p) +
                                       QStringLiteral(".ConvertToYUY2()");
    QTest::newRow("RGB24 63x47") << patterned.arg(63).arg(47).arg(QStringLiteral("RGBP"), p) +
                                        QStringLiteral(".ConvertToRGB24()");
    QTest::newRow("RGB32 63x47") << patterned.arg(63).arg(47).arg(QStringLiteral("RGBAP"), rgba) +
                                        QStringLiteral(".ConvertToRGB32()");
    // Other 8-bit planar YUV: the same planes.
    QTest::newRow("YV24 63x47") << patterned.arg(63).arg(47).arg(QStringLiteral("YV24"), p);
    QTest::newRow("Y8 63x47") << patterned.arg(63).arg(47).arg(QStringLiteral("Y8"),
                                                               QStringLiteral("\"sx sy * 255 %\""));
}

void TestLpUnDot::undotTwiceIsTheDefinitionTwice()
{
    QFETCH(QString, source);
    const QString script =
        pluginHeaderLines(4) + QLatin1String(definition) + source + QStringLiteral("\r\n") +
        QStringLiteral(
            "before = last\r\n"
            "undot().undot()\r\n"
            "apart = MostApart(last, before.AsPlanar().UnDotByExpr().UnDotByExpr())\r\n"
            "Assert(apart == 0, \"UnDot differs from its definition by \" + String(apart))\r\n"
            "Assert(MostApart(last, before) > 0, \"UnDot changed nothing\")\r\n"
            "last\r\n");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY2(client.open(m_scripts.write(QStringLiteral("undot.avs"), script)),
             qPrintable(client.lastError()));
    QCOMPARE(frameOnScreen(client), 0);
    // The frames after the first come through the filter too.
    QCOMPARE(client.request(QStringLiteral("key Right")), QStringLiteral("ok"));
    QTRY_COMPARE(frameOnScreen(client), 1);
}

void TestLpUnDot::otherFormatsFailWithUnDotsMessage()
{
    const QString path =
        m_scripts.write(QStringLiteral("deep.avs"),
                        pluginHeaderLines(4) +
                            QStringLiteral("BlankClip(pixel_type=\"YUV420P16\")\r\nundot()\r\n"));
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    QVERIFY(!client.open(path));
    QCOMPARE(client.lastError(),
             QStringLiteral("UnDot: the clip must be YV12, YUY2, RGB24 or RGB32 (or another 8-bit "
                            "planar YUV format) / (%1, line 6)")
                 .arg(path));
}

QTEST_MAIN(TestLpUnDot)
#include "tst_lpundot.moc"
