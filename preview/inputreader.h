#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>

class QSocketNotifier;

namespace morvane::preview {

// Reads the commands on standard input for the main thread. The lines that arrive together are
// handed over together, in one go, as the window system's waiting events are: a burst of slider
// moves then asks for one frame, the last. Where the system can watch a pipe from the event loop
// (POSIX), the main thread reads it itself, so that a command wakes one thread, not two; on
// Windows, whose event loop cannot watch an anonymous pipe, a thread of its own reads it.
class InputReader : public QObject
{
    Q_OBJECT

public:
    InputReader();
    ~InputReader() override;

    void start();

signals:
    void linesArrived(const QStringList& lines);
    // Standard input ended: the main program closed it, or died.
    void ended();

private:
    void readAvailable();
    void finish();

    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_partial; // a line begun but not yet ended
    std::thread m_thread;
    std::atomic<bool> m_threadDone = false;
};

} // namespace morvane::preview
