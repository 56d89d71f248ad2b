// The LP folder's plug-ins, loaded by the real AviSynth+ in a real preview process, as the
// generated script's LoadPlugin lines load them: each file loads; VSFilter.dll registers nothing
// yet, so a TextSub line fails with AviSynth's own words.

#include "tests/plugins/realengine.h"
#include "tests/support/previewtesting.h"
#include "tests/support/scriptfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace morvane;
using namespace morvane::test;

class TestLpLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void vsFilterLoadsAndAddsNoTextSub();
    void loadFromAChineseFolderWithSpaces();

private:
    ScriptFolder m_scripts;
};

void TestLpLoad::initTestCase()
{
    QVERIFY(m_scripts.isValid());
    const QString why = useRealEngine(m_scripts);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestLpLoad::vsFilterLoadsAndAddsNoTextSub()
{
    // Lines 1 to 4 of the generated script: UnDot.dll and VSFilter.dll with their comments.
    const QString header = pluginHeaderLines(4);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString loads =
        m_scripts.write(QStringLiteral("loads.avs"), header + QStringLiteral("ColorBars()\r\n"));
    QVERIFY2(client.open(loads), qPrintable(client.lastError()));
    QCOMPARE(frameOnScreen(client), 0);

    const QString textSub =
        m_scripts.write(QStringLiteral("textsub.avs"),
                        header + QStringLiteral("ColorBars()\r\nTextSub(\"%1\")\r\n")
                                     .arg(m_scripts.path(QStringLiteral("subtitles.ass"))));
    QVERIFY(!client.open(textSub));
    QCOMPARE(client.lastError(),
             QStringLiteral("Script error: There is no function named 'TextSub'. / (%1, line 6)")
                 .arg(textSub));
}

// The program folder may be anywhere the user put it: the script names the plug-ins by their
// full path, which AviSynth hands to the system's loader as it is, and UnDot finds its engine
// from wherever it was loaded.
void TestLpLoad::loadFromAChineseFolderWithSpaces()
{
    const QString lp = m_scripts.path(QStringLiteral("视频 工具/LP"));
    QVERIFY(QDir().mkpath(lp));
    for (const char* name : {"UnDot.dll", "VSFilter.dll"}) {
        const QString file = QLatin1String(name);
        QVERIFY(QFile::copy(lpFolder() + QLatin1Char('/') + file, lp + QLatin1Char('/') + file));
    }
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString path = m_scripts.write(
        QStringLiteral("chinese.avs"),
        pluginHeaderLines(4, lp) + QStringLiteral("ColorBars()\r\nConvertToYV12()\r\nundot()\r\n"));
    QVERIFY2(client.open(path), qPrintable(client.lastError()));
    QCOMPARE(frameOnScreen(client), 0);
}

QTEST_MAIN(TestLpLoad)
#include "tst_lpload.moc"
