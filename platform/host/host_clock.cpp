/*
 * Holds the pointer that HostTickCount, HostSleep and HostCalendarTime check anew on each call.
 */
#include "platform/host/host_clock.h"

namespace {
HostClockOverride* clockOverride = nullptr;
}  // namespace

void SetHostClockOverride(HostClockOverride* clock) { clockOverride = clock; }

HostClockOverride* HostClockOverrideInUse() { return clockOverride; }
