#pragma once

#include <string>
#include <sys/types.h>

namespace morvane::bench {

// The preview process on two pipes, spoken to in its line protocol with as little in between as
// the system allows (no event loop of our own), so that what a timing shows is the preview's.
class PreviewPipe
{
public:
    explicit PreviewPipe(const std::string& program);
    ~PreviewPipe();
    PreviewPipe(const PreviewPipe&) = delete;
    PreviewPipe& operator=(const PreviewPipe&) = delete;

    bool started() const { return m_pid > 0; }
    // Writes `lines`, each ended by '\n', in one write, as a burst of input arrives.
    void send(const std::string& lines);
    // The next answer line; empty once the preview has gone.
    std::string answer();
    std::string ask(const std::string& command);
    int painted();
    // `paintedat`: the frame last painted and when, on std::chrono::steady_clock; frame -2 when
    // the answer is not one.
    struct Painted
    {
        int frame = -2;
        long long micros = 0;
    };
    Painted paintedAt();

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

} // namespace morvane::bench
