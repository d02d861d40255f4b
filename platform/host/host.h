// What the operating system gives the shell: console reads and writes, the
// interrupt and break signals, the module path, ticks, sleeping and files.
// Nothing above this layer makes an operating-system call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the text to standard output and flushes it.
void HostWriteStdout(const char* text);
// Writes the text to standard error and flushes it.
void HostWriteStderr(const char* text);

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

// The full path of the running program, or an empty text when it cannot be had.
std::string HostModulePath();
// Milliseconds from an arbitrary start; wraps like a 32-bit tick count.
std::uint32_t HostTickCount();
void HostSleep(std::uint32_t milliseconds);
bool HostFileExists(const char* path);
// The number of visible rows of the terminal on standard output, or 0 when
// standard output is not a terminal.
int HostConsoleRows();
// Seconds since the epoch.
std::int64_t HostCalendarTime();

// Sets the screen buffer of the standard output (or standard error) console.
// A terminal here has no buffer of its own to enlarge: this succeeds.
bool HostSetConsoleBufferSize(bool standardError, int columns, int rows);
