// The quick-preview buttons on the real window, mounting through the real preview process and the
// stand-in AviSynth library (its scripts are key=value lines; STANDIN_FAIL makes them fail).

#include "tests/ui/windowfixture.h"
#include "ui/builtinpreview.h"
#include "ui/widgets/scriptpane.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace morvane;
using Mode = PreviewClient::Mode;

class TestBuiltInPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsFollowGenerateMountAndEdits();
    void failedMountKeepsButtonsAndPlayTells();

private:
    QPushButton* button(const char* name) { return f->find<QPushButton>(name); }
    void press(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    PreviewClient& client() { return f->window().findChild<BuiltInPreview*>()->client(); }

    std::unique_ptr<WindowFixture> f;
};

void TestBuiltInPreview::initTestCase()
{
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
}

void TestBuiltInPreview::init()
{
    f = std::make_unique<WindowFixture>();
    f->services.previewProgram = QStringLiteral(MORVANE_PREVIEW_PROGRAM);
    f->window();
}

void TestBuiltInPreview::cleanup()
{
    f.reset();
}

void TestBuiltInPreview::buttonsFollowGenerateMountAndEdits()
{
    QVERIFY(!button("按钮12")->isEnabled());
    QVERIFY(!button("按钮7")->isEnabled());
    press("按钮1生成AVS");
    QVERIFY(button("按钮12")->isEnabled());
    QVERIFY(!button("按钮7")->isEnabled());

    // A script the user has edited to something the library can open.
    f->find<ScriptPane>("超级编辑框1")->writeText(QStringLiteral("frames=500\r\nfps=25/1"));
    press("按钮12");
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    QVERIFY(button("按钮7")->isEnabled());
    QVERIFY(button("按钮11")->isEnabled());

    press("按钮7");
    QCOMPARE(client().mode(), Mode::Playing);
    press("按钮7"); // playing on, not restarting
    QCOMPARE(client().mode(), Mode::Playing);
    press("按钮11");
    QCOMPARE(client().mode(), Mode::Paused);
    press("按钮11"); // paused: nothing happens
    QCOMPARE(client().mode(), Mode::Paused);
    QVERIFY(f->messages.isEmpty());

    // Any change of the pane asks for a new mount; the playback itself goes on.
    QTest::keyClicks(f->find<ScriptPane>("超级编辑框1"), "#");
    QVERIFY(!button("按钮7")->isEnabled());
    QVERIFY(!button("按钮11")->isEnabled());
    QVERIFY(button("按钮12")->isEnabled());
}

void TestBuiltInPreview::failedMountKeepsButtonsAndPlayTells()
{
    press("按钮1生成AVS");
    f->find<ScriptPane>("超级编辑框1")->writeText(QStringLiteral("frames=50"));
    press("按钮12");
    QVERIFY(button("按钮7")->isEnabled());

    f->find<ScriptPane>("超级编辑框1")->writeText(QStringLiteral("STANDIN_FAIL"));
    press("按钮12");
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("挂载失败！检查 预览用.AVS 是否可用？"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
    QCOMPARE(client().mode(), Mode::None);
    QVERIFY(!button("按钮7")->isEnabled()); // as the last edit left it

    // Mounted again and then failing: play and pause stay enabled, and play tells its message.
    f->find<ScriptPane>("超级编辑框1")->writeText(QStringLiteral("frames=50"));
    press("按钮12");
    QVERIFY(button("按钮7")->isEnabled());
    const QString failing = QStringLiteral("STANDIN_FAIL");
    QFile file(f->previewPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(failing.toUtf8()); // the file changed outside the pane: the buttons stay enabled
    file.close();
    f->messages.clear();
    press("按钮12");
    QCOMPARE(f->messages.size(), 1);
    QVERIFY(button("按钮7")->isEnabled());
    press("按钮7");
    QCOMPARE(f->messages.size(), 2);
    QVERIFY(f->messages[1].text.startsWith(
        QStringLiteral("预览文件失败！\r\n可能原因是安装的解码器不够")));
    QCOMPARE(f->messages[1].icon, MessageIcon::None);
}

QTEST_MAIN(TestBuiltInPreview)
#include "tst_builtinpreview.moc"
