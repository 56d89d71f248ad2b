#pragma once

#include "preview/protocol.h"

#include <QString>
#include <memory>

class QProcess;

namespace morvane {

// The main window's side of the preview: starts the preview process beside the program on first
// use and talks to it over its standard input and output, one command line, one answer line.
// Each call waits for its answer without running an event loop, so no click of the user's is
// handled meanwhile; a busy cursor shows while a wait lasts. A preview process that died (a
// crashing plug-in) is noticed and replaced at the next open; the process ends with this object.
class PreviewClient
{
public:
    using Mode = preview::Mode;

    // `program` is the preview program to start; empty means morvane-preview beside this one.
    explicit PreviewClient(QString program = {});
    ~PreviewClient();
    PreviewClient(const PreviewClient&) = delete;
    PreviewClient& operator=(const PreviewClient&) = delete;

    // Opens the script in the preview window, paused on its first frame, closing what was open.
    // False when it cannot be played: no AviSynth, an error in the script, a crash, no answer
    // within 10 s; lastError() says why.
    bool open(const QString& path);
    // Plays on from the frame on screen. False when nothing is open.
    bool play();
    void pause();
    // Closes the script and its window; the process stays for the next open.
    void close();
    // None also when the preview process is gone.
    Mode mode();

    QString lastError() const { return m_lastError; }
    // The running preview process's id, 0 when there is none.
    qint64 processId() const;

    // Sends one protocol line and returns the answer line, or an empty text when none came
    // within `timeoutMs`. For the debug commands tests and benchmarks use (frame, pixel, stats).
    QString request(const QString& command, int timeoutMs = 2000);

    static QString defaultProgram();

private:
    bool ensureProcess();
    bool waitForLine(int timeoutMs, QString* line);
    void stopProcess();
    bool succeeded(const QString& answer);

    QString m_program;
    std::unique_ptr<QProcess> m_process;
    QString m_lastError;
};

} // namespace morvane
