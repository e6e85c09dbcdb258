#pragma once
// The clock: the current local date and time. The host's clock unless a test put
// another in its place.

#include <QDateTime>

#include <memory>

namespace platform {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The installed clock; the host's own when none was set.
Clock &clock();
// Replaces the clock; an empty pointer restores the host's.
void setClock(std::shared_ptr<Clock> clock);

} // namespace platform
