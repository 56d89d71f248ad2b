// A monkey on the real main window: random actions for a while, each followed by the checks of
// SoakChecks. MORVANE_SOAK_SEED picks the run (the clock when unset), MORVANE_SOAK_SECONDS how
// long it lasts (10 s by default), MORVANE_SOAK_ACTIONS replays exactly that many actions instead.
// Every action is printed as it is done, so a failure or a crash leaves its road behind it.

#include "tests/soak/dice.h"
#include "tests/soak/monkey.h"
#include "tests/soak/soakchecks.h"
#include "tests/soak/soakprogram.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmapCache>
#include <QTest>
#include <cstdio>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace morvane::soak;

namespace {

// A line of /proc/self/status in kB, or -1 where there is none.
qint64 statusKilobytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

qint64 numberFromEnvironment(const char* variable, qint64 otherwise)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(variable).toLongLong(&ok);
    return ok ? value : otherwise;
}

// Keys sent to a widget that has no use for them make Qt warn each time, and so do popups and
// cursors on the offscreen platform; a monkey meets them thousands of times.
QtMessageHandler testHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QStringLiteral("Keyboard event not accepted by receiving widget") ||
        message.startsWith(QStringLiteral("This plugin does not support")) ||
        message.startsWith(QStringLiteral("QCursor: Cannot create bitmap cursor")))
        return;
    testHandler(type, context, message);
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomUse();
};

void TestSoak::initTestCase()
{
    qputenv("AVISYNTH_LIBRARY", MORVANE_STANDIN_AVISYNTH);
    testHandler = qInstallMessageHandler(quietHandler);
    // The resident size is watched for memory kept without end. Two things grow it for a while
    // and then stop, and would hide that: Qt's pixmap cache, which fills up to its 10 MB with the
    // pages' pictures and the style's pieces, and glibc's mmap threshold, which rises after large
    // blocks are freed, so that later 100,000-character texts come from a heap that never shrinks.
    QPixmapCache::setCacheLimit(0);
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
}

void TestSoak::randomUse()
{
    const auto seed = static_cast<quint64>(
        numberFromEnvironment("MORVANE_SOAK_SEED", QDateTime::currentMSecsSinceEpoch()));
    const qint64 seconds = numberFromEnvironment("MORVANE_SOAK_SECONDS", 10);
    const qint64 actions = numberFromEnvironment("MORVANE_SOAK_ACTIONS", -1);
    say(QStringLiteral("soak seed %1 (replay: MORVANE_SOAK_SEED=%1 MORVANE_SOAK_ACTIONS=N)")
            .arg(seed));

    Dice dice(seed);
    SoakProgram program(dice);
    Monkey monkey(program, dice);
    SoakChecks checks(program);
    QElapsedTimer clock;
    clock.start();
    qint64 done = 0;
    // What the window holds at one moment (a pane of megabytes, texts of 100,000 characters in
    // a few boxes) comes and goes; memory kept for good raises the lowest size. So the size after
    // the first minute is the lowest sampled in the second minute, and the size at the end the
    // lowest sampled in the last one.
    qint64 lowestSecondMinute = -1;
    qint64 lowestLastMinute = -1;
    qint64 lowestThisMinute = -1;
    qint64 minute = 0;
    const auto lower = [](qint64 lowest, qint64 rss) {
        return lowest < 0 ? rss : std::min(lowest, rss);
    };
    while (actions >= 0 ? done < actions : clock.elapsed() < seconds * 1000) {
        ++done;
        say(QString::number(done) + QLatin1Char(' ') + monkey.act());
        const QStringList failures =
            monkey.takeFailures() + checks.afterAction(program.takeGenerated());
        if (!failures.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1, action %2: %3\nreplay: MORVANE_SOAK_SEED=%1 "
                                            "MORVANE_SOAK_ACTIONS=%2")
                                 .arg(seed)
                                 .arg(done)
                                 .arg(failures.join(QStringLiteral("\n")))));
        if (done % 50 != 0)
            continue;
        const qint64 elapsed = clock.elapsed();
        const qint64 rss = statusKilobytes("VmRSS");
        if (elapsed / 60000 != minute) {
            say(QStringLiteral("minute %1: lowest VmRSS %2 kB")
                    .arg(minute + 1)
                    .arg(lowestThisMinute));
            minute = elapsed / 60000;
            lowestThisMinute = -1;
        }
        lowestThisMinute = lower(lowestThisMinute, rss);
        if (elapsed >= 60000 && elapsed < 120000)
            lowestSecondMinute = lower(lowestSecondMinute, rss);
        if (elapsed >= seconds * 1000 - 60000)
            lowestLastMinute = lower(lowestLastMinute, rss);
    }

    const double elapsed = clock.elapsed() / 1000.0;
    say(QStringLiteral("soak seed %1: %2 actions in %3 s, %4 per second; lowest VmRSS in the "
                       "second minute %5 kB, in the last minute %6 kB; at the end %7 kB; VmHWM "
                       "%8 kB")
            .arg(seed)
            .arg(done)
            .arg(elapsed, 0, 'f', 1)
            .arg(done / elapsed, 0, 'f', 1)
            .arg(lowestSecondMinute)
            .arg(lowestLastMinute)
            .arg(statusKilobytes("VmRSS"))
            .arg(statusKilobytes("VmHWM")));
    // Memory must not keep growing: over ten minutes or more, the end may be at most 10 % above
    // the size after the first minute.
    if (actions < 0 && seconds >= 600 && lowestSecondMinute > 0)
        QVERIFY2(lowestLastMinute * 10 <= lowestSecondMinute * 11,
                 qPrintable(QStringLiteral("VmRSS grew from %1 kB to %2 kB")
                                .arg(lowestSecondMinute)
                                .arg(lowestLastMinute)));
}

int main(int argc, char** argv)
{
    // QtTest ends a test function after five minutes; a soak lasts as long as it is told to.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        const qint64 seconds = numberFromEnvironment("MORVANE_SOAK_SECONDS", 10);
        const qint64 limitMs =
            qEnvironmentVariableIsSet("MORVANE_SOAK_ACTIONS")
                ? std::numeric_limits<int>::max()
                : std::min<qint64>(seconds * 1000 + 600000, std::numeric_limits<int>::max());
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(limitMs));
    }
    QApplication app(argc, argv);
    TestSoak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soak.moc"
