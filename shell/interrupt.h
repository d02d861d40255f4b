// The console interrupt flag: raised by the console control handler on its
// own (signal) context, read and cleared by the innermost shell after each
// instruction. Only atomic exchanges touch it.
#pragma once

#include "platform/host/host.h"

#include <atomic>

extern std::atomic<int> exceptionReceived;
static_assert(std::atomic<int>::is_always_lock_free, "the interrupt flag is set from a signal handler");

// Raises the flag.
inline void RaiseInterrupt() { exceptionReceived.exchange(1); }
// Clears the flag; answers whether it was raised.
inline int ClearInterrupt() { return exceptionReceived.exchange(0); }

// Whether a terminate signal (SIGTERM, SIGHUP) asked the program to end: every
// shell then ends after its current instruction, every wait ends early, and
// the program closes its logs and ends by that signal.
inline bool TerminateRequested() { return HostTerminateSignal() != 0; }
