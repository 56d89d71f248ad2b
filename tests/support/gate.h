#pragma once

// A point that a worker thread may not pass until the test lets it: the test waits until the
// worker has arrived, acts while the worker is held there, then lets it go on.

#include <QSemaphore>

namespace morvane::test {

class Gate
{
public:
    // How long, in ms, either side waits for the other before it goes on regardless.
    explicit Gate(int timeout) : m_timeout(timeout) {}

    // On the worker: tells the test it is here, then waits to be let through.
    void pass()
    {
        m_arrived.release();
        m_open.tryAcquire(1, m_timeout);
    }
    // On the test: whether a worker arrived in time.
    bool arrived() { return m_arrived.tryAcquire(1, m_timeout); }
    // Lets `passes` workers through: the one held now and those still to come.
    void open(int passes = 1) { m_open.release(passes); }

private:
    QSemaphore m_arrived;
    QSemaphore m_open;
    int m_timeout;
};

} // namespace morvane::test
