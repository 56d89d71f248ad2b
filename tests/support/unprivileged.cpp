/*
 * Runs one file operation without root's privileges by starting this test program again under
 * setpriv as nobody, and reads the operation's true or false back from the child's exit code. A
 * Unix process that is not root runs the operation itself, and other platforms report the case as
 * impossible. childExitCode is the child's side: main() calls it first, so that a process started
 * with the flag runs its operation and exits instead of running the tests.
 */
#include "tests/support/unprivileged.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace morvane::test {
namespace {

constexpr char childFlag[] = "--unprivileged-operation";
// Distinct from any exit code setpriv or a crash could give.
constexpr int childTrue = 40;
constexpr int childFalse = 41;
constexpr int childBadOperation = 42;

#ifdef Q_OS_UNIX
// Gives impossible only when setpriv cannot be found. A failed copy, a child that does not finish
// within 60 s or crashes, and any exit code other than childTrue or childFalse (childBadOperation
// among them) give no result, with the reason and the child's standard error.
Unprivileged runAsNobody(const QStringList& operation)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {{},
                true,
                QStringLiteral("running as root without setpriv, and root ignores file "
                               "permissions: this case would prove nothing")};
    const QString program = programNobodyCanRun();
    if (program.isEmpty())
        return {{}, false, QStringLiteral("could not copy the test program for nobody")};
    QProcess child;
    child.start(setpriv,
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), program,
                            QString::fromLatin1(childFlag)} +
                    operation);
    const bool finished =
        child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit;
    if (finished && child.exitCode() == childTrue)
        return {true, false, {}};
    if (finished && child.exitCode() == childFalse)
        return {false, false, {}};
    return {{},
            false,
            QStringLiteral("the unprivileged child failed (exit %1): %2")
                .arg(child.exitCode())
                .arg(QString::fromLocal8Bit(child.readAllStandardError()))};
}
#endif

} // namespace

Unprivileged runUnprivileged(const QStringList& operation)
{
#ifdef Q_OS_UNIX
    // Only root needs a child: any other user is already held to file permissions, so the
    // operation runs in this process.
    if (geteuid() == 0)
        return runAsNobody(operation);
    const std::optional<bool> result = runOperation(operation);
    return {result, false, result ? QString() : QStringLiteral("unknown operation")};
#else
    Q_UNUSED(operation);
    return {{}, true, QStringLiteral("file modes are a Unix matter; this case needs them")};
#endif
}

std::optional<int> childExitCode(int argc, char** argv)
{
    if (argc < 2 || qstrcmp(argv[1], childFlag) != 0)
        return std::nullopt;
    QStringList operation;
    for (int i = 2; i < argc; ++i)
        operation.append(QString::fromLocal8Bit(argv[i]));
    const std::optional<bool> result = runOperation(operation);
    if (!result)
        return childBadOperation;
    return *result ? childTrue : childFalse;
}

} // namespace morvane::test
