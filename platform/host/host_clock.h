// A clock that stands in for the host's ticks, sleeps and calendar. A driver
// that runs the shell on virtual time (the fuzz harness of the whole shell)
// puts one in place, so that Delay, the simulator's waits, the stand-in's
// time-outs and the timers pass at once; the program itself never does, and
// then HostTickCount, HostSleep and HostCalendarTime are the operating
// system's.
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
