// The console interrupt flag: raised by the console control handler on its
// own (signal) context, read and cleared by the innermost shell after each
// instruction. Only atomic exchanges touch it.
#pragma once

#include "platform/host/host.h"
#include "platform/host/line_editor.h"

#include <atomic>

extern std::atomic<int> exceptionReceived;
static_assert(std::atomic<int>::is_always_lock_free, "the interrupt flag is set from a signal handler");

// Raises the flag.
inline void RaiseInterrupt() { exceptionReceived.exchange(1); }
// Whether the flag is raised now; it stays as it is.
inline bool InterruptRaised() { return exceptionReceived.load() != 0; }
// Clears the flag; answers whether it was raised. An interrupt acted on here
// is forgotten by the console read too, so that it does not end the next read
// as well (one Ctrl-C during a Delay gives one new prompt, not two).
inline int ClearInterrupt() {
    const int raised = exceptionReceived.exchange(0);
    if (raised != 0) {
        HostForgetReadInterrupt();
        LineEditorForgetInterrupt();
    }
    return raised;
}

// Whether a terminate signal (SIGTERM, SIGHUP) asked the program to end: every
// shell then ends after its current instruction, every wait ends early, and
// the program closes its logs and ends by that signal.
inline bool TerminateRequested() { return HostTerminateSignal() != 0; }
