#include "ui/previewclient.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>

namespace morvane {

namespace {

constexpr int openTimeoutMs = 10000;
constexpr int startTimeoutMs = 5000;
constexpr int quitTimeoutMs = 1000;
// Answers quicker than this come and go without the cursor flickering.
constexpr int busyCursorAfterMs = 100;

// Shows the busy cursor from its first use until it goes out of scope.
class BusyCursor
{
public:
    BusyCursor() = default;
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    ~BusyCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }

    void show()
    {
        if (m_shown || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_shown = true;
    }

private:
    bool m_shown = false;
};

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

bool PreviewClient::open(const QString& path)
{
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        m_lastError = QStringLiteral("a script path cannot hold a line break");
        return false;
    }
    return succeeded(request(QStringLiteral("open ") + path, openTimeoutMs));
}

bool PreviewClient::play()
{
    if (!m_process) {
        m_lastError = QStringLiteral("nothing is open");
        return false;
    }
    return succeeded(request(QStringLiteral("play")));
}

void PreviewClient::pause()
{
    if (m_process)
        request(QStringLiteral("pause"));
}

void PreviewClient::close()
{
    if (m_process)
        request(QStringLiteral("close"));
}

PreviewClient::Mode PreviewClient::mode()
{
    if (!m_process)
        return Mode::None;
    const QString answer = request(QStringLiteral("mode"));
    if (answer == QLatin1String("playing"))
        return Mode::Playing;
    if (answer == QLatin1String("paused"))
        return Mode::Paused;
    if (answer == QLatin1String("stopped"))
        return Mode::Stopped;
    return Mode::None;
}

qint64 PreviewClient::processId() const
{
    return m_process ? m_process->processId() : 0;
}

bool PreviewClient::succeeded(const QString& answer)
{
    if (answer == QLatin1String("ok"))
        return true;
    if (answer.startsWith(QLatin1String("error ")))
        m_lastError = answer.mid(6);
    else if (m_lastError.isEmpty()) // else request() has said what went wrong
        m_lastError = QStringLiteral("the preview gave an answer it should not: ") + answer;
    return false;
}

QString PreviewClient::request(const QString& command, int timeoutMs)
{
    m_lastError.clear();
    if (!ensureProcess())
        return {};
    m_process->readAllStandardOutput(); // nothing is owed; drop anything stray
    m_process->write(command.toUtf8() + '\n');
    QString answer;
    if (waitForLine(timeoutMs, &answer))
        return answer;
    // Dead, or silent past the limit: an answer arriving later would be taken for the next
    // command's, so a silent process is ended too and the next open starts a fresh one.
    m_lastError = m_process->state() == QProcess::Running
                      ? QStringLiteral("the preview did not answer in time")
                      : QStringLiteral("the preview ended unexpectedly");
    stopProcess();
    return {};
}

bool PreviewClient::ensureProcess()
{
    if (m_process && m_process->state() == QProcess::Running)
        return true;
    stopProcess();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(m_program, QStringList());
    if (m_process->waitForStarted(startTimeoutMs))
        return true;
    m_lastError = QStringLiteral("the preview program could not start: %1 (%2)")
                      .arg(QDir::toNativeSeparators(m_program), m_process->errorString());
    m_process.reset();
    return false;
}

bool PreviewClient::waitForLine(int timeoutMs, QString* line)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QDeadlineTimer quiet(busyCursorAfterMs);
    BusyCursor cursor;
    while (!m_process->canReadLine()) {
        if (deadline.hasExpired() || m_process->state() != QProcess::Running)
            return false;
        if (quiet.hasExpired())
            cursor.show();
        const qint64 slice = std::min<qint64>(deadline.remainingTime(), busyCursorAfterMs);
        m_process->waitForReadyRead(static_cast<int>(std::max<qint64>(slice, 1)));
    }
    *line = QString::fromUtf8(m_process->readLine()).trimmed();
    return true;
}

void PreviewClient::stopProcess()
{
    if (!m_process)
        return;
    if (m_process->state() == QProcess::Running) {
        m_process->write("close\n");
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(quitTimeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(quitTimeoutMs);
        }
    }
    m_process.reset();
}

} // namespace morvane
