#pragma once

// A preview process driven over its pipes directly, for the tests that write several lines in
// one go, as the window system hands over a drag's waiting moves: PreviewClient writes one line
// and waits for its answer. The process is killed and reaped with this object.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace morvane::test {

class PreviewProcess
{
public:
    explicit PreviewProcess(const QString& program);
    ~PreviewProcess();
    PreviewProcess(const PreviewProcess&) = delete;
    PreviewProcess& operator=(const PreviewProcess&) = delete;

    bool started() const { return m_started; }
    // Lines, each ended by '\n'.
    void write(const QByteArray& lines) { m_process.write(lines); }
    // The next answer line, or an empty text when none comes within 20 s.
    QString answer();
    // Writes the lines and reads an answer for each.
    QStringList ask(const QByteArray& lines);
    // For the tests of the process's own end.
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    bool m_started = false;
};

} // namespace morvane::test
