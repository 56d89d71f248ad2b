#include "ui/previewclient.h"

#include "ui/busycursor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>

namespace morvane {

namespace {

constexpr int startTimeoutMs = 5000;
constexpr int quitTimeoutMs = 1000;
// The preview answers every line but an open within a tenth of a second, whatever its engine is
// doing; one silent this long is hung, not slow.
constexpr int deadAfterMs = 10000;
// Answers quicker than this come and go without the cursor flickering.
constexpr int busyCursorAfterMs = 100;

} // namespace

PreviewClient::PreviewClient(QString program)
    : m_program(program.isEmpty() ? defaultProgram() : std::move(program))
{
}

PreviewClient::~PreviewClient()
{
    stopProcess();
}

QString PreviewClient::defaultProgram()
{
#if defined(Q_OS_WIN)
    return QCoreApplication::applicationDirPath() + QStringLiteral("/morvane-preview.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/morvane-preview");
#endif
}

bool PreviewClient::open(const QString& path, int timeoutMs)
{
    m_lastOpen = {path, WaitEnd::Answered, false, {}, {}};
    m_scriptOpen = false;
    ++m_opens;
    // Kept apart from lastError(), which every later call overwrites.
    const auto keepError = qScopeGuard([this] { m_lastOpen.error = m_lastError; });
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        m_lastError = QStringLiteral("脚本路径中不能有换行");
        return false;
    }
    QString answer;
    // A process whose engine is still stuck in the last script's frame opens nothing more: it is
    // given up, and a fresh one opens the script.
    for (int tries = 0; tries < 2; ++tries) {
        if (!send(preview::command::open + QLatin1Char(' ') + path))
            return false;
        m_lastOpen.end = waitForLineInLoop(timeoutMs, &answer);
        if (m_lastOpen.end != WaitEnd::Answered || answer != preview::reply::abandoned)
            break;
        killProcess();
    }
    switch (m_lastOpen.end) {
    case WaitEnd::Answered:
        m_lastError.clear(); // a call refused while this one waited has left its own
        m_lastOpen.opened = succeeded(answer);
        m_scriptOpen = m_lastOpen.opened;
        return m_lastOpen.opened;
    case WaitEnd::Cancelled:
        m_lastError = QStringLiteral("挂载已取消");
        break;
    case WaitEnd::TimedOut:
        m_lastError = QStringLiteral("预览没有及时回应");
        break;
    case WaitEnd::Ended:
        m_lastError = QStringLiteral("预览意外结束");
        m_lastOpen.processEnd = processEnd();
        break;
    }
    // An engine stuck inside the script reads no more commands: asking it to close is no use.
    killProcess();
    return false;
}

void PreviewClient::cancel()
{
    if (!m_openWait)
        return;
    m_cancelled = true;
    m_openWait->quit();
}

void PreviewClient::showFailure()
{
    if (m_lastOpen.opened || m_lastOpen.end == WaitEnd::Cancelled)
        return;
    QString text = m_lastOpen.error;
    if (m_lastOpen.end == WaitEnd::Ended) {
        text = QStringLiteral("预览引擎意外结束。");
        if (!m_lastOpen.processEnd.isEmpty())
            text += QStringLiteral("（%1）").arg(m_lastOpen.processEnd);
    }
    // The protocol carries one line.
    text.replace(QLatin1String("\r\n"), QLatin1String(" / "));
    text.replace(QLatin1Char('\n'), QLatin1String(" / "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString title =
        QFileInfo(m_lastOpen.path).fileName().remove(preview::command::fieldSeparator);
    const QString why = m_lastError; // still the open's, whatever showing it meets
    request(preview::command::showError + QLatin1Char(' ') + title +
            preview::command::fieldSeparator + text);
    m_lastError = why;
}

QString PreviewClient::processEnd() const
{
    if (!m_process || m_process->state() != QProcess::NotRunning)
        return {};
#if defined(Q_OS_WIN)
    // A crash's exit code is the exception's, as 0xC0000005 for an access violation.
    const auto code = static_cast<quint32>(m_process->exitCode());
    return QStringLiteral("退出码 0x%1").arg(QString::number(code, 16).toUpper());
#else
    if (m_process->exitStatus() == QProcess::CrashExit)
        return QStringLiteral("信号 %1").arg(m_process->exitCode());
    return QStringLiteral("退出码 %1").arg(m_process->exitCode());
#endif
}

bool PreviewClient::play()
{
    if (!m_process) {
        m_lastError = QStringLiteral("没有打开的脚本");
        return false;
    }
    return succeeded(request(preview::command::play));
}

void PreviewClient::pause()
{
    if (m_process)
        request(preview::command::pause);
}

void PreviewClient::close()
{
    m_scriptOpen = false;
    // Its engine stuck in a frame of the script, the process is of no more use: the next open
    // starts a fresh one rather than wait for that frame.
    if (m_process && request(preview::command::close) == preview::reply::abandoned)
        killProcess();
}

PreviewClient::Mode PreviewClient::mode()
{
    if (!m_process)
        return Mode::None;
    return preview::modeFromWord(request(preview::command::mode));
}

qint64 PreviewClient::processId() const
{
    return m_process ? m_process->processId() : 0;
}

bool PreviewClient::succeeded(const QString& answer)
{
    if (answer == preview::reply::ok)
        return true;
    if (answer.startsWith(preview::reply::errorPrefix))
        m_lastError = answer.mid(preview::reply::errorPrefix.size());
    else if (m_lastError.isEmpty()) // else request() has said what went wrong
        m_lastError = QStringLiteral("预览给出了意外的回答：") + answer;
    return false;
}

QString PreviewClient::request(const QString& command, int timeoutMs)
{
    if (!send(command))
        return {};
    QString answer;
    if (waitForLine(timeoutMs < 0 ? deadAfterMs : timeoutMs, &answer))
        return answer;
    // Dead, or silent past the limit: an answer arriving later would be taken for the next
    // command's, so a silent process is ended too and the next open starts a fresh one.
    m_lastError = m_process->state() == QProcess::Running ? QStringLiteral("预览没有及时回应")
                                                          : QStringLiteral("预览意外结束");
    stopProcess();
    return {};
}

bool PreviewClient::send(const QString& command)
{
    m_lastError.clear();
    if (m_openWait) { // called from inside open()'s wait: its answer is still owed
        m_lastError = QStringLiteral("预览仍在打开脚本");
        return false;
    }
    if (!ensureProcess())
        return false;
    // Nothing is owed: what is there is either told of the preview's own accord or stray.
    QString stray;
    while (takeAnswer(&stray)) {
    }
    m_process->readAllStandardOutput();
    m_process->write(command.toUtf8() + '\n');
    return true;
}

bool PreviewClient::ensureProcess()
{
    // A process that died since the event loop last ran still reads as running: a zero wait
    // looks at it now, so that a command goes to a fresh process rather than into the dead one.
    if (m_process && m_process->state() == QProcess::Running && !m_process->waitForFinished(0))
        return true;
    stopProcess();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(m_process.get(), &QProcess::finished, &m_context, [this] { processEnded(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &m_context,
                     [this] { readIdle(); });
    m_process->start(m_program, QStringList());
    if (m_process->waitForStarted(startTimeoutMs))
        return true;
    m_lastError = QStringLiteral("预览程序无法启动：%1（%2）")
                      .arg(QDir::toNativeSeparators(m_program), m_process->errorString());
    m_process.reset();
    return false;
}

bool PreviewClient::waitForLine(int timeoutMs, QString* line)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QDeadlineTimer quiet(busyCursorAfterMs);
    BusyCursor cursor;
    m_awaiting = true;
    const auto awaited = qScopeGuard([this] { m_awaiting = false; });
    while (!takeAnswer(line)) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running)
            return false;
        if (quiet.hasExpired())
            cursor.show();
        const qint64 slice = std::min<qint64>(deadline.remainingTime(), busyCursorAfterMs);
        m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(slice, 1)));
    }
    return true;
}

// The next answer line, setting aside the notices before it; false when no whole one is there.
bool PreviewClient::takeAnswer(QString* line)
{
    while (m_process->canReadLine()) {
        const QString text = QString::fromUtf8(m_process->readLine()).trimmed();
        if (!text.startsWith(preview::notice::prefix)) {
            *line = text;
            return true;
        }
        m_notices += text.mid(preview::notice::prefix.size());
        if (m_notices.size() == 1)
            QTimer::singleShot(0, &m_context, [this] { deliverNotices(); });
    }
    return false;
}

// Output while no answer is owed: the preview telling something. Anything else is stray and goes.
void PreviewClient::readIdle()
{
    if (m_awaiting || !m_process)
        return;
    QString stray;
    while (takeAnswer(&stray)) {
    }
}

void PreviewClient::deliverNotices()
{
    // A mount's wait is the user's to end: what was told meanwhile follows once it has.
    if (m_openWait)
        return;
    const QStringList notices = std::exchange(m_notices, {});
    for (const QString& notice : notices) {
        if (m_noticeHandler)
            m_noticeHandler(notice);
    }
}

PreviewClient::WaitEnd PreviewClient::waitForLineInLoop(int timeoutMs, QString* line)
{
    QEventLoop loop;
    QProcess* process = m_process.get();
    QString answer;
    bool answered = false;
    QObject::connect(process, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (!answered && takeAnswer(&answer)) {
            answered = true;
            loop.quit();
        }
    });
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A coarse timer may fire up to 5 % early; a limit the caller names is never cut short.
    limit.setTimerType(Qt::PreciseTimer);
    if (timeoutMs != noTimeLimit)
        limit.start(timeoutMs);

    m_cancelled = false;
    m_openWait = &loop;
    m_awaiting = true;
    answered = takeAnswer(&answer);
    if (!answered && process->state() == QProcess::Running)
        loop.exec();
    m_openWait = nullptr;
    m_awaiting = false;
    if (!m_notices.isEmpty())
        QTimer::singleShot(0, &m_context, [this] { deliverNotices(); });

    if (m_cancelled) // even when the answer came in the same breath: the user said no
        return WaitEnd::Cancelled;
    if (answered || takeAnswer(&answer)) {
        *line = answer;
        return WaitEnd::Answered;
    }
    return process->state() == QProcess::Running ? WaitEnd::TimedOut : WaitEnd::Ended;
}

// The process died by itself; when a script was open in it, the user is to hear of it. Told from
// the event loop, not here: this may run inside any wait for the process, even a mount's.
void PreviewClient::processEnded()
{
    if (m_stopping || !m_scriptOpen)
        return;
    m_scriptOpen = false;
    // What showFailure() tells from now on: that the engine ended, and how.
    m_lastOpen.opened = false;
    m_lastOpen.end = WaitEnd::Ended;
    m_lastOpen.processEnd = processEnd();
    if (!m_endedWhileOpen)
        return;
    QTimer::singleShot(0, &m_context, [this, opens = m_opens] {
        if (opens == m_opens && !m_openWait)
            m_endedWhileOpen();
    });
}

void PreviewClient::stopProcess()
{
    if (!m_process)
        return;
    m_scriptOpen = false; // whatever was open goes with the process
    m_stopping = true;
    const auto stopped = qScopeGuard([this] { m_stopping = false; });
    if (m_process->state() == QProcess::Running) {
        m_process->write(QByteArray(preview::command::close.latin1()) + '\n');
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(quitTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(quitTimeoutMs);
        }
    }
    m_process.reset();
}

void PreviewClient::killProcess()
{
    if (!m_process)
        return;
    m_scriptOpen = false; // whatever was open goes with the process
    m_stopping = true;
    const auto stopped = qScopeGuard([this] { m_stopping = false; });
    m_process->kill();
    m_process->waitForFinished(quitTimeoutMs);
    m_process.reset();
}

} // namespace morvane
