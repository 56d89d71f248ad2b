// The quick-preview buttons on the real window, mounting through the real preview process and the
// stand-in AviSynth library (its scripts are key=value lines; STANDIN_FAIL makes them fail).

#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/builtinpreview.h"
#include "ui/widgets/scriptpane.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

using namespace morvane;
namespace controls = morvane::test::controls;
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
    void closedPictureWindowKeepsTheMount();
    void previewGoneWhileIdleMountsAgainAtOnce_data();
    void previewGoneWhileIdleMountsAgainAtOnce();

private:
    QPushButton* button(const QString& name) { return f->find<QPushButton>(name); }
    void press(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    PreviewClient& client() { return f->window().findChild<BuiltInPreview*>()->client(); }
    int frameOnScreen() { return client().request(QStringLiteral("frame")).toInt(); }
    QString window() { return client().request(QStringLiteral("window")); }
    void mount(const QString& script);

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
    QVERIFY(!button(controls::mount)->isEnabled());
    QVERIFY(!button(controls::play)->isEnabled());
    press(controls::generate);
    QVERIFY(button(controls::mount)->isEnabled());
    QVERIFY(!button(controls::play)->isEnabled());

    // A script the user has edited to something the library can open.
    f->find<ScriptPane>(controls::scriptPane)->writeText(QStringLiteral("frames=500\r\nfps=25/1"));
    press(controls::mount);
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    QVERIFY(button(controls::play)->isEnabled());
    QVERIFY(button(controls::pause)->isEnabled());

    press(controls::play);
    QCOMPARE(client().mode(), Mode::Playing);
    press(controls::play); // playing on, not restarting
    QCOMPARE(client().mode(), Mode::Playing);
    press(controls::pause);
    QCOMPARE(client().mode(), Mode::Paused);
    press(controls::pause); // paused: nothing happens
    QCOMPARE(client().mode(), Mode::Paused);
    QVERIFY(f->messages.isEmpty());

    // Any change of the pane asks for a new mount; the playback itself goes on.
    QTest::keyClicks(f->find<ScriptPane>(controls::scriptPane), "#");
    QVERIFY(!button(controls::play)->isEnabled());
    QVERIFY(!button(controls::pause)->isEnabled());
    QVERIFY(button(controls::mount)->isEnabled());
}

void TestBuiltInPreview::failedMountKeepsButtonsAndPlayTells()
{
    press(controls::generate);
    f->find<ScriptPane>(controls::scriptPane)->writeText(QStringLiteral("frames=50"));
    press(controls::mount);
    QVERIFY(button(controls::play)->isEnabled());

    f->find<ScriptPane>(controls::scriptPane)->writeText(QStringLiteral("STANDIN_FAIL"));
    press(controls::mount);
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("挂载失败！检查 预览用.AVS 是否可用？"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
    QCOMPARE(client().mode(), Mode::None);
    QVERIFY(!button(controls::play)->isEnabled()); // as the last edit left it

    // Mounted again and then failing: play and pause stay enabled, and play tells its message.
    f->find<ScriptPane>(controls::scriptPane)->writeText(QStringLiteral("frames=50"));
    press(controls::mount);
    QVERIFY(button(controls::play)->isEnabled());
    const QString failing = QStringLiteral("STANDIN_FAIL");
    QFile file(f->previewPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(failing.toUtf8()); // the file changed outside the pane: the buttons stay enabled
    file.close();
    f->messages.clear();
    press(controls::mount);
    QCOMPARE(f->messages.size(), 1);
    QVERIFY(button(controls::play)->isEnabled());
    press(controls::play);
    QCOMPARE(f->messages.size(), 2);
    QVERIFY(f->messages[1].text.startsWith(
        QStringLiteral("预览文件失败！\r\n可能原因是安装的解码器不够")));
    QCOMPARE(f->messages[1].icon, MessageIcon::None);
}

void TestBuiltInPreview::mount(const QString& script)
{
    press(controls::generate);
    f->find<ScriptPane>(controls::scriptPane)->writeText(script);
    press(controls::mount);
}

void TestBuiltInPreview::closedPictureWindowKeepsTheMount()
{
    mount(QStringLiteral("frames=500\r\nfps=25/1"));
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    press(controls::play);
    QTRY_VERIFY(frameOnScreen() >= 25);

    QCOMPARE(client().request(QStringLiteral("closewindow")), QStringLiteral("ok"));
    QCOMPARE(client().mode(), Mode::Paused);
    QCOMPARE(window(), QStringLiteral("hidden"));
    const int held = frameOnScreen();
    press(controls::pause); // paused already: nothing happens
    QCOMPARE(client().mode(), Mode::Paused);
    QCOMPARE(window(), QStringLiteral("hidden"));

    // Play opens the window again and goes on from the frame held, with nothing to tell.
    press(controls::play);
    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.value(0).text));
    QCOMPARE(client().mode(), Mode::Playing);
    QCOMPARE(window(), QStringLiteral("shown"));
    const int resumed = frameOnScreen();
    QVERIFY2(resumed >= held && resumed < held + 20,
             qPrintable(QStringLiteral("held %1, then %2").arg(held).arg(resumed)));

    // Closed again, a new mount starts the script over in a window of its own.
    QCOMPARE(client().request(QStringLiteral("closewindow")), QStringLiteral("ok"));
    press(controls::mount);
    QVERIFY(f->messages.isEmpty());
    QCOMPARE(client().mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(), 0);
    QCOMPARE(window(), QStringLiteral("shown"));
}

void TestBuiltInPreview::previewGoneWhileIdleMountsAgainAtOnce_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("play");
    QTest::addColumn<bool>("kill");

    QTest::newRow("killed while paused") << "frames=500" << false << true;
    QTest::newRow("killed while playing") << "frames=500" << true << true;
    QTest::newRow("crashed while playing") << "frames=500\r\ncrash_at=10" << true << false;
}

// Between two clicks the preview process may die unseen (killed, or a plug-in crashing while
// the clip plays): the next mount must start a fresh one straight away, not first wait for the
// dead one's answer.
void TestBuiltInPreview::previewGoneWhileIdleMountsAgainAtOnce()
{
    QFETCH(QString, script);
    QFETCH(bool, play);
    QFETCH(bool, kill);
    mount(script);
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    const qint64 gone = client().processId();
    QVERIFY(gone > 0);
    if (play)
        press(controls::play);
    if (kill) {
#if defined(Q_OS_UNIX)
        QCOMPARE(::kill(static_cast<pid_t>(gone), SIGKILL), 0);
#else
        QSKIP("kills the process the POSIX way");
#endif
    }
    // The window's event loop runs between clicks, and meanwhile learns of the death.
    QTRY_COMPARE(client().processId(), 0);

    QElapsedTimer clock;
    clock.start();
    press(controls::mount);
    const qint64 took = clock.elapsed();
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took))); // not the 10 s limit
    QVERIFY(client().processId() != 0 && client().processId() != gone);
    QCOMPARE(client().mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(), 0);
}

QTEST_MAIN(TestBuiltInPreview)
#include "tst_builtinpreview.moc"
