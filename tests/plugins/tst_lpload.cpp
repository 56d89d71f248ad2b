// The LP folder's plug-ins, loaded by the real AviSynth+ in a real preview process, as the
// generated script's LoadPlugin lines load them: each file loads; the subtitle lines the main
// tab writes (lines 12 to 15: three TextSub rows and a VobSub row, here from Chinese-named
// folders) mount and play; a subtitle that cannot be shown fails the mount with AviSynth's error
// naming the file.

#include "core/fragments.h"
#include "tests/plugins/realengine.h"
#include "tests/plugins/vobsubwriter.h"
#include "tests/support/filebytes.h"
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
    void pluginsLoad();
    void subtitleLinesMountAndPlay();
    void missingSubtitleNamed();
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

void TestLpLoad::pluginsLoad()
{
    // Lines 1 to 4 of the generated script: UnDot.dll and VSFilter.dll with their comments.
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString loads = m_scripts.write(QStringLiteral("loads.avs"),
                                          pluginHeaderLines(4) + QStringLiteral("ColorBars()\r\n"));
    QVERIFY2(client.open(loads), qPrintable(client.lastError()));
    QCOMPARE(frameOnScreen(client), 0);
}

void TestLpLoad::subtitleLinesMountAndPlay()
{
    const QString folder = m_scripts.path(QStringLiteral("电影/字幕"));
    QVERIFY(QDir().mkpath(folder));
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        const QString path = QDir(folder).filePath(name);
        return putFile(path, bytes) ? path : QString();
    };
    const QString srt =
        put(QStringLiteral("中文.srt"), "1\r\n00:00:00,000 --> 00:00:09,000\r\n第一行字幕\r\n");
    const QString ass = put(QStringLiteral("特效.ass"),
                            "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, "
                            "End, Style, Text\nDialogue: 0,0:00:00.00,0:00:09.00,Default,特效\n");
    const QString vtt =
        put(QStringLiteral("网页.vtt"), "WEBVTT\n\n00:00.000 --> 00:09.000\n第三行\n");
    std::array<std::uint32_t, 16> palette{};
    palette[1] = 0xff0000;
    const VobSubPair pair =
        writeVobSub(640, 480, palette, {filledRectangle(0, 100, 100, 64, 32, 1, 800)});
    put(QStringLiteral("图像.sub"), pair.sub);
    const QString idx = put(QStringLiteral("图像.idx"), pair.idx);

    // Lines 1 to 4, a clip standing in for the source and colour-space lines, then 12 to 15.
    const QString script = pluginHeaderLines(4) +
                           QStringLiteral("BlankClip(length=250, width=640, height=480, fps=25)\r\n"
                                          "ConvertToYV12()\r\n") +
                           textSubFragment(srt) + QStringLiteral("\r\n") + textSubFragment(ass) +
                           QStringLiteral("\r\n") + textSubFragment(vtt) + QStringLiteral("\r\n") +
                           vobSubFragment(idx);
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString path = m_scripts.write(QStringLiteral("预览用.AVS"), script);
    QVERIFY2(client.open(path), qPrintable(client.lastError()));
    QCOMPARE(frameOnScreen(client), 0);
    // The VobSub row's red rectangle is in the picture (red through YV12 and back).
    const QString red = ask(client, preview::command::pixel, QStringLiteral("130 115"));
    const uint rgb = red.mid(1).toUInt(nullptr, 16);
    QVERIFY2(red.startsWith(u'#') && (rgb >> 16) >= 0xf0 && (rgb & 0xffff) <= 0x1010,
             qPrintable(red));
    QVERIFY(client.play());
    QTRY_VERIFY_WITH_TIMEOUT(frameOnScreen(client) > 0, 10000);
}

void TestLpLoad::missingSubtitleNamed()
{
    const QString missing = m_scripts.path(QStringLiteral("不存在.srt"));
    const QString script = pluginHeaderLines(4) + QStringLiteral("ColorBars()\r\n") +
                           textSubFragment(missing) + QStringLiteral("\r\n");
    PreviewClient client(QStringLiteral(MORVANE_PREVIEW_PROGRAM));
    const QString path = m_scripts.write(QStringLiteral("missing.avs"), script);
    QVERIFY(!client.open(path));
    QVERIFY2(client.lastError().contains(
                 QStringLiteral("TextSub: \"%1\" cannot be opened").arg(missing)),
             qPrintable(client.lastError()));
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
