// What the operating system gives the shell: console reads and writes, the
// interrupt and break signals, the module path, ticks, sleeping and files.
// Nothing above this layer makes an operating-system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the text to standard output. At a terminal it is flushed at once;
// into a file or a pipe it is buffered until HostFlushStdout, a sleep, a
// write to standard error or the end of the program, so that a script's
// output costs no system call per line.
void HostWriteStdout(const char* text);
// Puts what HostWriteStdout buffered out; the console calls it before it
// waits for input, so a prompt is always seen before the read.
void HostFlushStdout();
// Writes the text to standard error and flushes it, after standard output.
void HostWriteStderr(const char* text);
// A pipe on standard output (or error) whose reader has gone away, as in
// `kalder s quit | head -1`, ends the console as a closed standard output
// does: SIGPIPE is ignored, and the write that fails with EPIPE puts the file
// on /dev/null, so the run goes on to its end with its console output
// dropped, its logs and its JUnit report complete and its own exit code.
// Answers whether SIGPIPE is ignored from now on.
bool HostIgnoreBrokenPipe();

enum HostReadResult_e {
    HostRead_Line,         // a line was read (possibly empty)
    HostRead_Interrupted,  // the read was cut short by a signal; the buffer is empty
    HostRead_EndOfFile,    // standard input has ended for good; the buffer is empty
};

// Reads one line from standard input into the buffer, without its line feed,
// and terminates it. A line longer than size - 1 characters yields its first
// size - 1 characters; the rest of that input line is read and dropped.
HostReadResult_e HostReadLine(char* buffer, std::size_t size);
// Gives up the processor once.
void HostYield();

// The console events that a control handler is told about.
enum HostConsoleEvent_e : unsigned long {
    HostEvent_Interrupt = 0,  // Ctrl-C (SIGINT)
    HostEvent_Break = 1,      // the break key (SIGQUIT)
};
// The handler runs in signal context: it may only touch lock-free atomics and
// call HostWriteStdoutRaw. A non-zero answer means the event was handled.
using HostCtrlHandler = int (*)(unsigned long event);
// Installs the handler for the interrupt and break events. Reads are not
// restarted after the handler ran, so an interrupted read ends at once.
bool HostSetCtrlHandler(HostCtrlHandler handler);
// An unbuffered write to standard output that is safe in a signal handler.
void HostWriteStdoutRaw(const char* text, std::size_t length);

// The terminate signals (SIGTERM, SIGHUP) ask for an orderly end: their
// handler only notes the signal. Reads are not restarted after it ran, and a
// console read that sees the note answers the end of input, so the shell
// unwinds, closes its logs, and then ends by HostEndByTerminateSignal.
bool HostSetTerminateHandler();
// The terminate signal that arrived first, or 0 when none has.
int HostTerminateSignal();
// Forgets a terminate signal that arrived (for tests that raise one).
void HostClearTerminateSignal();
// When a terminate signal arrived: puts its default handling back and raises
// it again, so the process ends as killed by it. Returns when none arrived.
void HostEndByTerminateSignal();
// Opens /dev/null on standard input, output or error where one is closed, so
// that no file opened later takes its number (a log read as the console).
void HostGuardStandardFiles();
// Whether a console read would answer at once: a line is buffered, input is
// waiting, or the input has ended. A read that would wait answers false.
bool HostInputPending();

// The full path of the running program, or an empty text when it cannot be had.
std::string HostModulePath();
// Milliseconds from an arbitrary start; wraps like a 32-bit tick count.
std::uint32_t HostTickCount();
void HostSleep(std::uint32_t milliseconds);
// Whether a file of that name exists; a folder is no file.
bool HostFileExists(const char* path);
// The number of visible rows of the terminal on standard output, or 0 when
// standard output is not a terminal.
int HostConsoleRows();
// Seconds since the epoch.
std::int64_t HostCalendarTime();

// Sets the screen buffer of the standard output (or standard error) console.
// A terminal here has no buffer of its own to enlarge: this succeeds.
bool HostSetConsoleBufferSize(bool standardError, int columns, int rows);
