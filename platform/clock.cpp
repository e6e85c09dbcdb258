/*
 * Hands out the clock in use: an installed Clock once one is set, otherwise a static HostClock
 * that reads the current local time.
 */
#include "platform/clock.h"

namespace platform {

namespace {

class HostClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

std::shared_ptr<Clock> &installed()
{
    static std::shared_ptr<Clock> c;
    return c;
}

} // namespace

Clock &clock()
{
    static HostClock host;
    return installed() ? *installed() : host;
}

void setClock(std::shared_ptr<Clock> clock) { installed() = std::move(clock); }

} // namespace platform
