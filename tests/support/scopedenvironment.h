#pragma once

// An environment variable set for a scope: the processes a test starts meanwhile see it, and the
// value it had before comes back at the scope's end, so that one case's setting never leaks into
// the next.

#include <QByteArray>
#include <QtGlobal>

namespace morvane::test {

class ScopedEnvironment
{
public:
    // A null `value` unsets the variable.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_before(qgetenv(name)), m_was(qEnvironmentVariableIsSet(name))
    {
        put(value.isNull(), value);
    }
    ~ScopedEnvironment() { put(!m_was, m_before); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void put(bool unset, const QByteArray& value) const
    {
        if (unset)
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }

    const char* m_name;
    QByteArray m_before;
    bool m_was;
};

} // namespace morvane::test
