// The host's clock and the choice of the clock in use.

#include "platform/mediasim/clock.h"

#include "platform/host/host.h"

namespace {

class HostSimClock : public SimClock {
public:
    CTuint32 Now() override { return HostTickCount(); }
    void Sleep(CTuint32 milliseconds) override { HostSleep(milliseconds); }
};

// Built on first use and never destroyed, so that it outlives every user.
SimClock* HostClock() {
    static SimClock* clock = new HostSimClock();
    return clock;
}

SimClock* clockInUse = nullptr;  // null: the host's

}  // namespace

SimClock& GetSimClock() { return clockInUse != nullptr ? *clockInUse : *HostClock(); }

void SetSimClock(SimClock* clock) { clockInUse = clock; }
