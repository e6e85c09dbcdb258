#pragma once
// A clock that shows the time it is set to, and a guard that installs it for a test.

#include "platform/clock.h"

#include <memory>

namespace fakes {

class FakeClock : public platform::Clock
{
public:
    explicit FakeClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(QDateTime at) { m_at = std::move(at); }

private:
    QDateTime m_at;
};

// Installs a FakeClock for its lifetime, then restores the host's clock.
class ScopedClock
{
public:
    explicit ScopedClock(QDateTime at) : m_clock(std::make_shared<FakeClock>(std::move(at)))
    {
        platform::setClock(m_clock);
    }
    ~ScopedClock() { platform::setClock({}); }
    FakeClock &operator*() const { return *m_clock; }
    FakeClock *operator->() const { return m_clock.get(); }

private:
    std::shared_ptr<FakeClock> m_clock;
};

} // namespace fakes
