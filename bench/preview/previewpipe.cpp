/*
 * Starts the program with its standard input and output on two pipes, then talks to it in lines:
 * `send` writes commands to `m_in`, `answer` reads `m_out` into `m_buffer` and hands back one line
 * at a time, and `ask` pairs the two. `painted` and `paintedAt` turn an answer into numbers,
 * giving -2 when none comes. The destructor closes the input first, then waits for the child.
 */
#include "bench/preview/previewpipe.h"

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace morvane::bench {

PreviewPipe::PreviewPipe(const std::string& program)
{
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The child drops the parent's pipe ends, so closing `m_in` here gives the preview end of
    // input.
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends, or reading `m_out` would never see end of file after the
    // child exits.
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
}

PreviewPipe::~PreviewPipe()
{
    // End of input ends the preview.
    if (m_in >= 0)
        close(m_in);
    // The input is already closed, so the preview ends and this wait returns.
    if (m_pid > 0)
        waitpid(m_pid, nullptr, 0);
    if (m_out >= 0)
        close(m_out);
}

void PreviewPipe::send(const std::string& lines)
{
    size_t done = 0;
    while (done < lines.size()) {
        const ssize_t written = write(m_in, lines.data() + done, lines.size() - done);
        if (written <= 0)
            return;
        done += static_cast<size_t>(written);
    }
}

std::string PreviewPipe::answer()
{
    for (;;) {
        // Bytes after the first newline stay buffered for the next call, so one read of "ok\nok\n"
        // answers two calls.
        const size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        char chunk[4096];
        const ssize_t got = read(m_out, chunk, sizeof chunk);
        // End of file or a read error gives an empty line, which `painted` turns into -2.
        if (got <= 0)
            return {};
        m_buffer.append(chunk, static_cast<size_t>(got));
    }
}

std::string PreviewPipe::ask(const std::string& command)
{
    send(command + '\n');
    return answer();
}

int PreviewPipe::painted()
{
    const std::string number = ask("painted");
    return number.empty() ? -2 : std::atoi(number.c_str());
}

PreviewPipe::Painted PreviewPipe::paintedAt()
{
    const std::string words = ask("paintedat");
    Painted painted;
    // The frame is -2 unless both fields were read.
    if (std::sscanf(words.c_str(), "%d %lld", &painted.frame, &painted.micros) != 2)
        painted.frame = -2;
    return painted;
}

} // namespace morvane::bench
