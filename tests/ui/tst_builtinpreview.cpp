// The quick-preview buttons on the real window, mounting through the real preview process and the
// stand-in AviSynth library (its scripts are key=value lines; STANDIN_FAIL makes them fail,
// open_delay_ms=N makes opening take N ms, open_hang=1 makes it never end).

#include "tests/support/filebytes.h"
#include "tests/support/previewtesting.h"
#include "tests/ui/controls.h"
#include "tests/ui/windowfixture.h"
#include "ui/builtinpreview.h"
#include "ui/scriptlinelinks.h"
#include "ui/widgets/scriptpane.h"
#include "ui/widgets/textbox.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

using namespace morvane;
namespace controls = morvane::test::controls;
using Mode = PreviewClient::Mode;

namespace {

// The "正在挂载…" window on screen, found among the program's windows by what it shows; null
// while there is none.
QDialog* mountingWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("正在挂载…"))
                return dialog;
        }
    }
    return nullptr;
}

QPushButton* cancelButton(QDialog* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("取消"))
            return button;
    }
    return nullptr;
}

Qt::CursorShape cursorShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// Looks into a mount's wait from a timer: what the cursor is half a second in, and when the
// "正在挂载…" window first shows, what it is like, and which preview process was opening then.
// `meanwhile` runs once half a second in, `whenShown` once the window shows. A wait still going
// after a minute is cancelled through the client, so that a mount that never ends fails the
// test instead of hanging it.
class MountWatch
{
public:
    explicit MountWatch(PreviewClient& client) : m_client(client)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start(20);
        m_clock.start();
    }

    std::function<void()> meanwhile;
    std::function<void(QDialog*)> whenShown;

    Qt::CursorShape cursorMeanwhile = Qt::ArrowCursor;
    qint64 shownAfterMs = -1; // -1: never shown
    QString title;
    bool modal = false;
    bool buttonEnabled = false;
    Qt::CursorShape cursorWhenShown = Qt::WaitCursor;
    qint64 openingPid = 0;
    bool gaveUp = false;

private:
    void look()
    {
        if (!m_metMeanwhile && m_clock.elapsed() >= 500) {
            m_metMeanwhile = true;
            cursorMeanwhile = cursorShown();
            if (meanwhile)
                meanwhile();
        }
        if (QDialog* window = mountingWindow(); window && shownAfterMs < 0)
            shown(window);
        if (!gaveUp && m_client.isOpening() && m_clock.elapsed() > 60000) {
            gaveUp = true;
            m_client.cancel();
        }
    }

    void shown(QDialog* window)
    {
        shownAfterMs = m_clock.elapsed();
        title = window->windowTitle();
        modal = QApplication::activeModalWidget() == window;
        buttonEnabled = cancelButton(window) && cancelButton(window)->isEnabled();
        cursorWhenShown = cursorShown();
        openingPid = m_client.processId();
        if (whenShown)
            whenShown(window);
    }

    PreviewClient& m_client;
    QTimer m_timer;
    QElapsedTimer m_clock;
    bool m_metMeanwhile = false;
};

#if defined(Q_OS_LINUX)
// Waits, without running the event loop, until the process has died (a zombie, not yet reaped).
bool deadWithoutTheLoop(qint64 pid)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        // The state follows the command's closing parenthesis.
        if (fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z")
            return true;
        QThread::msleep(5);
    }
    return false;
}
#endif

} // namespace

class TestBuiltInPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsFollowGenerateMountAndEdits();
    void failedMountKeepsButtonsAndPlayTells();
    void failedMountTellsThenShowsWhy_data();
    void failedMountTellsThenShowsWhy();
    void closedPictureWindowKeepsTheMount();
    void previewGoneWhileIdleMountsAgainAtOnce_data();
    void previewGoneWhileIdleMountsAgainAtOnce();
    void quickMountShowsNoWindow();
    void slowMountShowsItsWindowThenCloses();
    void cancelledMountEndsThePreview_data();
    void cancelledMountEndsThePreview();
    void reloadErrorLeadsToTheLineAndTheControl();
    void errorLineLeadsToItsControl_data();
    void errorLineLeadsToItsControl();
    void sourceFollowsWhetherThePaneHoldsTheGeneratedScript();
    void handEditedMountHasNoSource();

private:
    QPushButton* button(const QString& name) { return f->find<QPushButton>(name); }
    void press(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    PreviewClient& client() { return f->window().findChild<BuiltInPreview*>()->client(); }
    int frameOnScreen() { return test::frameOnScreen(client()); }
    QString window() { return test::ask(client(), preview::command::window); }
    void mount(const QString& script);
    void writeScriptFile(const QString& script);
    void interfere();
    // Tab in the picture window: which of the two shows once it has acted.
    QString switchSource();
    void waitForReloads(int count);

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
    writeScriptFile(QStringLiteral("STANDIN_FAIL"));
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

void TestBuiltInPreview::failedMountTellsThenShowsWhy_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("shown"); // %1 is the preview script's path

    QTest::newRow("engine's message")
        << "STANDIN_FAIL"
        << "Script error: the stand-in was told to fail / (%1, line 1)";
#if defined(Q_OS_UNIX)
    QTest::newRow("engine crashed") << "STANDIN_CRASH"
                                    << "预览引擎意外结束。（信号 6）";
#endif
}

// The mount's message first, exactly as ever; once the user has confirmed it, the picture
// window tells why. Play and pause keep their state, and play still tells its own message.
void TestBuiltInPreview::failedMountTellsThenShowsWhy()
{
    QFETCH(QString, script);
    QFETCH(QString, shown);
    // A window whose message box looks, while it is up, at what the picture window shows.
    f = std::make_unique<WindowFixture>();
    f->services.previewProgram = QStringLiteral(MORVANE_PREVIEW_PROGRAM);
    const auto record = f->services.message;
    QString shownWhileTold = QStringLiteral("not told");
    f->services.message = [&](const QString& text, MessageIcon icon, const QString& title) {
        // A preview that died has no window to show anything in.
        shownWhileTold = client().processId() ? client().request(QStringLiteral("text"))
                                              : QStringLiteral("no preview");
        record(text, icon, title);
    };
    mount(QStringLiteral("frames=50"));
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    writeScriptFile(script);
    press(controls::mount);

    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("挂载失败！检查 预览用.AVS 是否可用？"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
    QVERIFY2(shownWhileTold == QLatin1String("none") ||
                 shownWhileTold == QLatin1String("no preview"),
             qPrintable(shownWhileTold));
    // The engine names the script as the program handed it over: with the system's separators.
    QCOMPARE(client().request(QStringLiteral("text")),
             shown.arg(QDir::toNativeSeparators(f->previewPath())));
    QCOMPARE(client().request(QStringLiteral("title")), QStringLiteral("预览用.AVS"));
    QCOMPARE(client().mode(), Mode::None);
    QVERIFY(button(controls::play)->isEnabled());
    QVERIFY(button(controls::pause)->isEnabled());
    press(controls::play);
    QCOMPARE(f->messages.size(), 2);
    QVERIFY(f->messages[1].text.startsWith(QStringLiteral("预览文件失败！")));
}

void TestBuiltInPreview::mount(const QString& script)
{
    press(controls::generate);
    f->find<ScriptPane>(controls::scriptPane)->writeText(script);
    press(controls::mount);
}

// The file changed outside the pane: the buttons keep their state.
void TestBuiltInPreview::writeScriptFile(const QString& script)
{
    if (!test::putFile(f->previewPath(), script.toUtf8()))
        qFatal("cannot write the preview script");
}

// What an impatient user might do while a mount waits: type into the pane, press Generate,
// mount and play with the mouse, and mount and play again by other means than the mouse.
void TestBuiltInPreview::interfere()
{
    QTest::keyClicks(f->find<ScriptPane>(controls::scriptPane), "#");
    press(controls::generate);
    press(controls::mount);
    press(controls::play);
    button(controls::mount)->click();
    button(controls::play)->click();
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
    QTest::addColumn<bool>("noticed"); // the window's event loop has seen the death
    QTest::addColumn<QString>("told"); // what the picture window's place then shows

    QTest::newRow("killed while paused")
        << "frames=500" << false << true << true << "预览引擎意外结束。（信号 9）";
    QTest::newRow("killed while playing")
        << "frames=500" << true << true << true << "预览引擎意外结束。（信号 9）";
#if defined(Q_OS_WIN)
    const QString aborted = QStringLiteral("预览引擎意外结束。（退出码 0x3）");
#else
    const QString aborted = QStringLiteral("预览引擎意外结束。（信号 6）");
#endif
    QTest::newRow("crashed while playing")
        << "frames=500\r\ncrash_at=10" << true << false << true << aborted;
    // Mount clicked the moment after the death, before the event loop ran: the mount itself
    // must find the process gone, not send it the script.
    QTest::newRow("killed, mount at once") << "frames=500" << false << true << false << "";
}

// Between two clicks the preview process may die unseen (killed, or a plug-in crashing while
// the clip plays): the next mount must start a fresh one straight away, not first wait for the
// dead one's answer.
void TestBuiltInPreview::previewGoneWhileIdleMountsAgainAtOnce()
{
    QFETCH(QString, script);
    QFETCH(bool, play);
    QFETCH(bool, kill);
    QFETCH(bool, noticed);
    QFETCH(QString, told);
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
    if (noticed) {
        // The window's event loop runs between clicks, and meanwhile learns of the death: the
        // picture window is gone with the process, and a window in its place says why.
        QTRY_COMPARE(client().request(QStringLiteral("text")), told);
        QCOMPARE(client().request(QStringLiteral("title")), QStringLiteral("预览用.AVS"));
        QVERIFY(client().processId() != gone);
        QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.value(0).text));
        QVERIFY(button(controls::play)->isEnabled());
    } else {
#if defined(Q_OS_LINUX)
        QVERIFY(deadWithoutTheLoop(gone));
        // The word of a child's death comes through a signal, a moment after the death itself;
        // a click comes later than that, but before the event loop has run.
        QThread::msleep(200);
        QVERIFY(client().processId() == gone); // not noticed yet
#else
        QSKIP("sees the process die through /proc");
#endif
    }

    const MountWatch watch(client()); // should the client wait for the dead one after all
    QElapsedTimer clock;
    clock.start();
    press(controls::mount);
    const qint64 took = clock.elapsed();
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    // Not waiting for the dead one's answer, which would never come.
    QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(client().processId() != 0 && client().processId() != gone);
    QCOMPARE(client().mode(), Mode::Paused);
    QCOMPARE(frameOnScreen(), 0);
}

void TestBuiltInPreview::quickMountShowsNoWindow()
{
    mount(QStringLiteral("frames=50")); // the preview process is started: the next mount is quick
    const MountWatch watch(client());
    press(controls::mount);
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    QTest::qWait(2500); // past the time the window would show
    QCOMPARE(watch.shownAfterMs, -1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// A mount that takes a while: after about two seconds the "正在挂载…" window shows, modal; it
// closes itself once the script is open. Nothing the user does meanwhile gets through.
void TestBuiltInPreview::slowMountShowsItsWindowThenCloses()
{
    mount(QStringLiteral("frames=50"));
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    const QString paneText = f->find<ScriptPane>(controls::scriptPane)->text();
    writeScriptFile(QStringLiteral("frames=50\r\nopen_delay_ms=5000"));

    MountWatch watch(client());
    watch.meanwhile = [this] { interfere(); };
    watch.whenShown = [this](QDialog*) { interfere(); };
    press(controls::mount);

    QVERIFY2(f->messages.isEmpty(), qPrintable(f->messages.value(0).text));
    QVERIFY(!watch.gaveUp);
    QCOMPARE(watch.cursorMeanwhile, Qt::WaitCursor);
    QVERIFY2(watch.shownAfterMs >= 1800, qPrintable(QString::number(watch.shownAfterMs)));
    QCOMPARE(watch.title, QStringLiteral("正在挂载…"));
    QVERIFY(watch.modal);
    QVERIFY(watch.buttonEnabled);
    QCOMPARE(watch.cursorWhenShown, Qt::ArrowCursor);
    QCOMPARE(mountingWindow(), nullptr);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    QCOMPARE(f->find<ScriptPane>(controls::scriptPane)->text(), paneText);
    QVERIFY(button(controls::play)->isEnabled());
    QVERIFY(button(controls::pause)->isEnabled());
    QCOMPARE(client().processId(), watch.openingPid);
    QCOMPARE(client().mode(), Mode::Paused);
}

void TestBuiltInPreview::cancelledMountEndsThePreview_data()
{
    QTest::addColumn<QString>("script");

    QTest::newRow("engine slow") << "frames=50\r\nopen_delay_ms=60000";
    QTest::newRow("engine stuck") << "frames=50\r\nopen_hang=1";
}

// "取消" ends the preview process and the mount fails as any other: its message, and play and
// pause as they were. The next mount starts a fresh process.
void TestBuiltInPreview::cancelledMountEndsThePreview()
{
    QFETCH(QString, script);
    mount(QStringLiteral("frames=50"));
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    writeScriptFile(script);

    MountWatch watch(client());
    watch.whenShown = [](QDialog* window) {
        QTest::mouseClick(cancelButton(window), Qt::LeftButton);
    };
    press(controls::mount);

    QVERIFY(!watch.gaveUp);
    QVERIFY2(watch.shownAfterMs >= 1800, qPrintable(QString::number(watch.shownAfterMs)));
    QCOMPARE(f->messages.size(), 1);
    QCOMPARE(f->messages[0].text, QStringLiteral("挂载失败！检查 预览用.AVS 是否可用？"));
    QCOMPARE(f->messages[0].icon, MessageIcon::None);
    QCOMPARE(mountingWindow(), nullptr);
    QVERIFY(button(controls::play)->isEnabled());
    QVERIFY(button(controls::pause)->isEnabled());
    QCOMPARE(client().processId(), 0);
    QVERIFY(watch.openingPid > 0);
#if defined(Q_OS_UNIX)
    QCOMPARE(::kill(static_cast<pid_t>(watch.openingPid), 0), -1); // ended and reaped
#endif

    writeScriptFile(QStringLiteral("frames=50"));
    press(controls::mount);
    QCOMPARE(f->messages.size(), 1);
    QVERIFY(client().processId() != 0 && client().processId() != watch.openingPid);
    QCOMPARE(client().mode(), Mode::Paused);
}

// A value typed into the form breaks the script: the picture window, following the preview file,
// shows the engine's message with where the line came from; choosing the message selects the
// line in the pane. The stand-in fails at the line holding STANDIN_FAIL.
void TestBuiltInPreview::reloadErrorLeadsToTheLineAndTheControl()
{
    f->window().show();
    press(controls::generate);
    press(controls::mount);
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));

    f->find<TextBox>(controls::videoPath)->writeText(QStringLiteral("E:\\STANDIN_FAIL.avi"));
    press(controls::generate);
    const QString expected =
        QStringLiteral("Script error: the stand-in was told to fail / (%1, line 8) / "
                       "第 8 行来自「挂载方式」的「视频」，点击这里转到该设置")
            .arg(QDir::toNativeSeparators(f->previewPath()));
    QTRY_COMPARE_WITH_TIMEOUT(test::ask(client(), preview::command::text), expected, 10000);
    QCOMPARE(test::ask(client(), preview::command::title),
             QStringLiteral("预览用.AVS - 脚本有错误"));
    // Following never shows the mount's message box.
    QVERIFY(f->messages.isEmpty());

    auto* pane = f->find<ScriptPane>(controls::scriptPane);
    pane->moveCursor(QTextCursor::Start);
    QCOMPARE(test::ask(client(), preview::command::key, QStringLiteral("Return")),
             QStringLiteral("ok"));
    QTRY_COMPARE(pane->textCursor().selectedText(),
                 QStringLiteral("DirectShowSource(\"E:\\STANDIN_FAIL.avi\",convertFPS=True)"));

    // Put right, the next reload takes the message away.
    f->find<TextBox>(controls::videoPath)->writeText(QStringLiteral("E:\\clip.avi"));
    press(controls::generate);
    QTRY_COMPARE_WITH_TIMEOUT(test::ask(client(), preview::command::text), QStringLiteral("none"),
                              10000);
    QVERIFY(f->messages.isEmpty());
}

void TestBuiltInPreview::errorLineLeadsToItsControl_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");

    QTest::newRow("source") << 8 << controls::videoPath << 0;
    QTest::newRow("text subtitle row 1") << 12 << controls::textSub1Path << 0;
    QTest::newRow("sharpen") << 17 << controls::sharpenAmount << 1;
    QTest::newRow("Trim") << 20 << controls::trimFragment << 2;
}

// The control that wrote the line gets the focus, on its own tab page; a line edited since leads
// nowhere.
void TestBuiltInPreview::errorLineLeadsToItsControl()
{
    QFETCH(int, line);
    QFETCH(QString, control);
    QFETCH(int, page);
    f->window().show();
    press(controls::generate);
    auto* tabs = f->find<QTabWidget>(controls::tabs);
    tabs->setCurrentIndex(4);
    ScriptLineLinks& links = f->window().scriptLineLinks();
    QVERIFY(!links.originText(line).isEmpty());

    links.showControl(line);
    QCOMPARE(tabs->currentIndex(), page);
    QCOMPARE(f->window().focusWidget(), f->find<QWidget>(control));

    // The line changed in the pane: no longer the control's.
    tabs->setCurrentIndex(4);
    auto* pane = f->find<ScriptPane>(controls::scriptPane);
    QVERIFY(pane->selectLine(line));
    QTest::keyClicks(pane, "Foo()");
    QVERIFY(links.originText(line).isEmpty());
    links.showControl(line);
    QCOMPARE(tabs->currentIndex(), 4);
}

QString TestBuiltInPreview::switchSource()
{
    const QString before = test::ask(client(), preview::command::showing);
    if (test::ask(client(), preview::command::key, QStringLiteral("Tab")) != QStringLiteral("ok"))
        return {};
    // The source is made ready in the background after each open: the switch waits for it.
    QElapsedTimer waited;
    waited.start();
    QString now = test::ask(client(), preview::command::showing);
    while (now == before && waited.elapsed() < 2000) {
        QTest::qWait(20);
        now = test::ask(client(), preview::command::showing);
    }
    return now;
}

void TestBuiltInPreview::waitForReloads(int count)
{
    QTRY_COMPARE_WITH_TIMEOUT(test::ask(client(), preview::command::reloads),
                              QString::number(count), 10000);
}

// The picture window may show the source while the pane holds what generating wrote, and is told
// so at the mount, at the first edit, when the edit is taken back and at the next generating,
// with the Trim's start each time. (The stand-in opens the generated script's lines as its
// default clip and ignores the Trim, so the source's frames are the result's own numbers.)
void TestBuiltInPreview::sourceFollowsWhetherThePaneHoldsTheGeneratedScript()
{
    const QString edited =
        QStringLiteral("脚本框里的脚本已手动修改，不再是生成的脚本，无法对照源视频");
    f->find<TextBox>(controls::trimFragment)->writeText(QStringLiteral("Trim(5,9)"));
    press(controls::generate);
    press(controls::mount);
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    QCOMPARE(test::ask(client(), preview::command::seek, QStringLiteral("2")),
             QStringLiteral("ok"));
    QCOMPARE(switchSource(), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(), 7);
    QCOMPARE(switchSource(), QStringLiteral("result"));
    QTRY_COMPARE(frameOnScreen(), 2);

    auto* pane = f->find<ScriptPane>(controls::scriptPane);
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "#");
    waitForReloads(1);
    QCOMPARE(switchSource(), QStringLiteral("result"));
    QCOMPARE(test::ask(client(), preview::command::text), edited);

    QTest::keyClick(pane, Qt::Key_Backspace);
    waitForReloads(2);
    QCOMPARE(switchSource(), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(), 7);
    QCOMPARE(switchSource(), QStringLiteral("result"));

    f->find<TextBox>(controls::trimFragment)->writeText(QStringLiteral("Trim(3,9)"));
    press(controls::generate);
    waitForReloads(3);
    QTRY_COMPARE(frameOnScreen(), 2);
    QCOMPARE(switchSource(), QStringLiteral("source"));
    QTRY_COMPARE(frameOnScreen(), 5);
}

// A script written in the pane rather than generated has no source to show, from the mount on.
void TestBuiltInPreview::handEditedMountHasNoSource()
{
    press(controls::generate);
    f->find<ScriptPane>(controls::scriptPane)->writeText(QStringLiteral("frames=50\r\n"));
    press(controls::mount);
    QVERIFY2(f->messages.isEmpty(), qPrintable(client().lastError()));
    QCOMPARE(switchSource(), QStringLiteral("result"));
    QCOMPARE(test::ask(client(), preview::command::text),
             QStringLiteral("脚本框里的脚本已手动修改，不再是生成的脚本，无法对照源视频"));
}

QTEST_MAIN(TestBuiltInPreview)
#include "tst_builtinpreview.moc"
