/*
 * Starts the program with no arguments and forwards its error channel, so only answers arrive on
 * the read channel. answer() polls every 100 ms until a whole line or the 20 s deadline. ask()
 * counts newlines to know how many answers to read.
 */
#include "tests/support/previewprocess.h"

#include <QDeadlineTimer>

namespace morvane::test {

PreviewProcess::PreviewProcess(const QString& program)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, QStringList());
    m_started = m_process.waitForStarted();
}

PreviewProcess::~PreviewProcess()
{
    // The process is killed before waiting, so the wait does not block on a preview that keeps
    // running.
    m_process.kill();
    m_process.waitForFinished();
}

QString PreviewProcess::answer()
{
    QDeadlineTimer deadline(20000);
    while (!m_process.canReadLine() && !deadline.hasExpired())
        m_process.waitForReadyRead(100);
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

QStringList PreviewProcess::ask(const QByteArray& lines)
{
    write(lines);
    QStringList answers;
    // One answer per '\n' written: "a\nb\n" reads two.
    for (qsizetype i = 0; i < lines.count('\n'); ++i)
        answers << answer();
    return answers;
}

} // namespace morvane::test
