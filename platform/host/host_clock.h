// The one clock of the process: HostTickCount, HostSleep and
// HostCalendarTime (host.h) are the operating system's unless a clock that
// stands in for them is put in place. A driver that runs the shell on
// virtual time (the fuzz harness of the whole shell) or a test of waits puts
// one in place, so that Delay, the simulator's waits, the stand-in's
// time-outs, the simulated servers' due work and the timers all pass on its
// ticks; the program itself never does.
#pragma once

#include <cstdint>

class HostClockOverride {
public:
    virtual ~HostClockOverride() = default;
    virtual std::uint32_t TickCount() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // Seconds of the calendar; unless a clock says otherwise, whole seconds
    // of its ticks.
    virtual std::int64_t CalendarTime() { return TickCount() / 1000u; }
};

// Puts the clock in place; it is not owned and must outlive its use. A null
// pointer puts the host's own clock back.
void SetHostClockOverride(HostClockOverride* clock);
// The clock in place, or null for the host's own.
HostClockOverride* HostClockOverrideInUse();

// The milliseconds from one tick to a later one, right across a wrap.
inline std::uint32_t HostTicksBetween(std::uint32_t from, std::uint32_t to) { return to - from; }
// The tick has come at now (it is now or earlier), right across a wrap, for
// ticks less than half the 32-bit range apart.
inline bool HostTickReached(std::uint32_t tick, std::uint32_t now) {
    return static_cast<std::int32_t>(now - tick) >= 0;
}
