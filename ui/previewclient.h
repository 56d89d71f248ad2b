#pragma once

#include "preview/protocol.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QEventLoop;
class QProcess;

namespace morvane {

// The main window's side of the preview: starts the preview process beside the program on first
// use and talks to it over its standard input and output, one command line, one answer line.
// Opening may take minutes (a source filter indexing a long video on its first open), so open()
// waits in an event loop of its own: timers run and windows paint meanwhile, and the caller
// decides what else the user may do (BuiltInPreview blocks every other input). The other calls
// answer quickly, whatever the preview's engine is doing; they wait without an event loop, with a
// busy cursor after 0.1 s, and only a preview that has died, or has not answered for 10 s, is
// given up. A preview process that died (a crashing plug-in) is noticed and replaced at the next
// open, and so is one whose engine is stuck in a frame when the script is closed or another
// opened; the process ends with this object.
class PreviewClient
{
public:
    using Mode = preview::Mode;

    // `program` is the preview program to start; empty means morvane-preview beside this one.
    explicit PreviewClient(QString program = {});
    ~PreviewClient();
    PreviewClient(const PreviewClient&) = delete;
    PreviewClient& operator=(const PreviewClient&) = delete;

    // open() waits for as long as the engine takes.
    static constexpr int noTimeLimit = -1;

    // Opens the script in the preview window, paused on its first frame, closing what was open.
    // False when it cannot be played: no AviSynth, an error in the script, a crash, cancel()
    // while it waited, no answer within `timeoutMs` (for tests and benchmarks; no limit by
    // default); lastError() says why. A cancelled or timed-out open ends the preview process,
    // and the next open starts a fresh one. Every other call made while it waits fails at once.
    bool open(const QString& path, int timeoutMs = noTimeLimit);
    // Called from inside open()'s wait (a timer, a button of a window shown meanwhile): ends the
    // preview process, and open() returns false. Nothing happens when no open waits.
    void cancel();
    bool isOpening() const { return m_openWait != nullptr; }
    // An open succeeded, and nothing has closed the script since, as far as this side knows.
    bool scriptOpen() const { return m_scriptOpen; }
    // Plays on from the frame on screen. False when nothing is open.
    bool play();
    void pause();
    // Closes the script and its window; the process stays for the next open.
    void close();
    // None also when the preview process is gone.
    Mode mode();

    // Shows why the last open failed in the picture window: the engine's own message, or, when
    // the preview process died opening it, that the engine ended unexpectedly (in a fresh
    // process). Nothing after an open that succeeded or was cancelled, unless the process died
    // later with the script open in it: then that it ended unexpectedly too.
    void showFailure();
    // `handler` runs, from the event loop, once the preview process has died with a script open
    // in it (a plug-in crashing while the clip plays, the process killed), unless an open has
    // begun since. A death during open() is not one: open() returns false for it.
    void setEndedWhileOpen(std::function<void()> handler) { m_endedWhileOpen = std::move(handler); }
    // `handler` gets what the preview tells of its own accord (preview/protocol.h, `notice`),
    // without the notice's prefix: from the event loop, never inside a wait for an answer, nor
    // while an open waits.
    void setNoticeHandler(std::function<void(const QString&)> handler)
    {
        m_noticeHandler = std::move(handler);
    }

    QString lastError() const { return m_lastError; }
    // The running preview process's id, 0 when there is none.
    qint64 processId() const;

    // Sends one protocol line and returns the answer line, or an empty text when none came
    // within `timeoutMs`, by default the time after which a silent preview counts as hung (a
    // slow frame never makes it silent). For the aids tests and benchmarks use (frame, pixel).
    QString request(const QString& command, int timeoutMs = -1);

    static QString defaultProgram();

private:
    enum class WaitEnd { Answered, Cancelled, TimedOut, Ended };
    // How the last open ended; Answered also when the preview refused it.
    struct OpenEnd
    {
        QString path;
        WaitEnd end = WaitEnd::Cancelled;
        bool opened = false;
        QString processEnd; // how the process ended, when it did
        QString error;
    };

    bool send(const QString& command);
    bool ensureProcess();
    bool waitForLine(int timeoutMs, QString* line);
    bool takeAnswer(QString* line);
    void readIdle();
    void deliverNotices();
    WaitEnd waitForLineInLoop(int timeoutMs, QString* line);
    void stopProcess();
    void killProcess();
    bool succeeded(const QString& answer);
    QString processEnd() const;
    void processEnded();

    QString m_program;
    std::unique_ptr<QProcess> m_process;
    QString m_lastError;
    OpenEnd m_lastOpen;
    QEventLoop* m_openWait = nullptr; // the loop open() waits in, while it does
    bool m_cancelled = false;
    bool m_scriptOpen = false; // an open succeeded, and nothing has closed the script since
    bool m_stopping = false;   // the process ends because we end it
    quint64 m_opens = 0;       // open() calls so far
    std::function<void()> m_endedWhileOpen;
    std::function<void(const QString&)> m_noticeHandler;
    QStringList m_notices;   // told, not yet handed to the handler
    bool m_awaiting = false; // a wait for an answer reads the output itself
    QObject m_context; // the process's and the deferred calls' receiver, gone with this object
};

} // namespace morvane
