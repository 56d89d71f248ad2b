#include "preview/inputreader.h"

#include <QSocketNotifier>
#include <iostream>
#include <string>

#if !defined(Q_OS_WIN)
#include <cerrno>
#include <unistd.h>
#endif

namespace morvane::preview {

InputReader::InputReader() = default;

InputReader::~InputReader()
{
    if (!m_thread.joinable())
        return;
    // Once input has ended the reader is on its way out: wait for it, so that no thread is still
    // ending while the process does. Otherwise it may be blocked in a read for good.
    if (m_threadDone)
        m_thread.join();
    else
        m_thread.detach();
}

#if defined(Q_OS_WIN)

void InputReader::start()
{
    // Buffered apart from C's stdio, so that the lines already waiting can be counted.
    std::ios_base::sync_with_stdio(false);
    m_thread = std::thread([this] {
        std::string line;
        while (std::getline(std::cin, line)) {
            QStringList lines{QString::fromUtf8(line)};
            while (std::cin.rdbuf()->in_avail() > 0 && std::getline(std::cin, line))
                lines << QString::fromUtf8(line);
            QMetaObject::invokeMethod(
                this, [this, lines] { emit linesArrived(lines); }, Qt::QueuedConnection);
        }
        m_threadDone = true;
        QMetaObject::invokeMethod(this, &InputReader::ended, Qt::QueuedConnection);
    });
}

#else

namespace {

// Splits off the complete lines at the front of `bytes`, leaving a line not yet ended.
QStringList takeLines(QByteArray* bytes)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype end = bytes->indexOf('\n'); end >= 0; end = bytes->indexOf('\n', start)) {
        lines << QString::fromUtf8(bytes->constData() + start, end - start);
        start = end + 1;
    }
    bytes->remove(0, start);
    return lines;
}

} // namespace

void InputReader::start()
{
    m_notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InputReader::readAvailable);
}

void InputReader::readAvailable()
{
    // The notifier said there is something: a read returns what is there without waiting.
    char chunk[65536];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (got <= 0) {
        finish();
        return;
    }
    m_partial.append(chunk, got);
    const QStringList lines = takeLines(&m_partial);
    if (!lines.isEmpty())
        emit linesArrived(lines);
}

void InputReader::finish()
{
    m_notifier->setEnabled(false);
    // A last line without its line break still counts, as it does for a line-by-line reader.
    if (!m_partial.isEmpty()) {
        const QStringList last{QString::fromUtf8(m_partial)};
        m_partial.clear();
        emit linesArrived(last);
    }
    emit ended();
}

#endif

} // namespace morvane::preview
