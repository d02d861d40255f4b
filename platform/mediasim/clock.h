// The one source of time of the simulated servers: every tick read and every
// sleep of the server model and of the waits of the client library goes
// through the clock in use, so that a test can put a clock of its own in
// place (one that advances only when told) without touching the callers.
#pragma once

#include "ct_types.h"

class SimClock {
public:
    virtual ~SimClock() = default;
    // Milliseconds from an arbitrary start; wraps at 32 bits like a tick count.
    virtual CTuint32 Now() = 0;
    // Gives up the processor for about the given milliseconds.
    virtual void Sleep(CTuint32 milliseconds) = 0;
};

// The clock in use: the host's tick count and sleep unless another has been
// put in place.
SimClock& GetSimClock();
// Puts a clock in place; it is not owned and must outlive its use. A null
// pointer puts the host's clock back.
void SetSimClock(SimClock* clock);

// The milliseconds from one tick to a later one, right across a wrap.
inline CTuint32 SimTicksBetween(CTuint32 from, CTuint32 to) { return to - from; }
// The tick has come at now (it is now or earlier), right across a wrap, for
// ticks less than half the 32-bit range apart.
inline bool SimTickReached(CTuint32 tick, CTuint32 now) { return static_cast<CTint32>(now - tick) >= 0; }
