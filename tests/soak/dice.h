#pragma once

#include <QList>
#include <random>

namespace morvane::soak {

// Every choice of a run comes from here and from nothing else (no clock, no addresses), so one
// seed gives the same actions again. The engine's sequence is fixed by the C++ standard, and the
// reductions below are plain arithmetic, so a seed means the same run on every platform.
class Dice
{
public:
    explicit Dice(quint64 seed) : m_engine(seed) {}

    // 0 <= result < n
    int below(int n) { return static_cast<int>(m_engine() % static_cast<quint64>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T& pick(const QList<T>& items) { return items[below(items.size())]; }

private:
    std::mt19937_64 m_engine;
};

} // namespace morvane::soak
