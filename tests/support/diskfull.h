#pragma once

// A disk that is full beyond a given number of bytes, for as long as the object lives: longer
// writes to any file fail, even for root. Unix gives it through the file size limit; the signal
// that would end the process is ignored, so writes just report the failure. Windows has no such
// limit per process, so there it is never active and says why.

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#endif

namespace morvane::test {

class DiskFullAfter
{
public:
    explicit DiskFullAfter(qint64 bytes)
    {
#ifdef Q_OS_UNIX
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0) {
            m_why = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        rlimit small = m_saved;
        small.rlim_cur = static_cast<rlim_t>(bytes);
        m_active = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!m_active)
            m_why = QStringLiteral("no file size limit: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
#else
        Q_UNUSED(bytes);
        m_why = QStringLiteral("a full disk is made here through Unix's file size limit, which "
                               "Windows has no counterpart of");
#endif
    }
    ~DiskFullAfter()
    {
#ifdef Q_OS_UNIX
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
#endif
    }
    DiskFullAfter(const DiskFullAfter&) = delete;
    DiskFullAfter& operator=(const DiskFullAfter&) = delete;

    bool active() const
    {
        return m_active;
    }
    // Why the disk is not full, when it is not.
    QString why() const
    {
        return m_why;
    }

private:
#ifdef Q_OS_UNIX
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
#endif
    bool m_active = false;
    QString m_why;
};

} // namespace morvane::test

// Skips the case when the disk cannot be made full here.
#define MORVANE_REQUIRE_DISK_FULL(limit)                                                           \
    do {                                                                                           \
        if (!(limit).active())                                                                     \
            QSKIP(qPrintable((limit).why()));                                                      \
    } while (false)
