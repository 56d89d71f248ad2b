#include "files/process.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <string>
#endif

namespace morvane {

namespace {

bool hasWhiteSpace(const QString& text)
{
    return text.contains(u' ') || text.contains(u'\t');
}

} // namespace

QString windowsCommandLine(const QString& program, const QString& argument)
{
    // The program name is split off without any escapes: only quotes or white space end it.
    QString line = program;
    if (program.isEmpty() || hasWhiteSpace(program)) {
        line = u'"' + program + u'"';
    }
    line += u" \"";
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // 2n+1 backslashes before a quote give n backslashes and a literal quote.
            line += QString(backslashes * 2 + 1, u'\\') + u'"';
        } else {
            line += QString(backslashes, u'\\') + c;
        }
        backslashes = 0;
    }
    // Backslashes at the end precede the closing quote, so they are doubled too.
    line += QString(backslashes * 2, u'\\') + u'"';
    return line;
}

#ifdef Q_OS_WIN

bool startProgram(const QString& program, const QString& argument)
{
    if (argument.contains(QChar(0)) || program.isEmpty()) {
        return false;
    }
    const std::wstring application = program.toStdWString();
    std::wstring commandLine = windowsCommandLine(program, argument).toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &started)) {
        return false;
    }
    // Give the program a moment to show its window, but never wait for it to end.
    WaitForInputIdle(started.hProcess, 1000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

#else

bool startProgram(const QString& program, const QString& argument)
{
    if (argument.contains(QChar(0)) || program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, {argument});
}

#endif

} // namespace morvane
