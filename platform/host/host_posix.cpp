#include "platform/host/host.h"

#include "platform/host/host_clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Standard input is read through a buffer of our own, so that a read
// interrupted by a signal can be told apart from the end of input.
constexpr std::size_t kReadChunk = 4096;

struct StdinReader {
    char data[kReadChunk];
    std::size_t start = 0;
    std::size_t end = 0;
    bool ended = false;
};
StdinReader stdinReader;

// How long a console read waits for input before it looks again whether an
// interrupt arrived. An interrupt that lands just before the read blocks
// would otherwise go unnoticed until the next line is typed.
constexpr int kInterruptCheckMs = 50;
// The exit code of a process ended by a signal, less the signal's number.
constexpr int kSignalExitBase = 128;

HostCtrlHandler ctrlHandler = nullptr;
// Raised by the interrupt and break signals; a console read that sees it
// ends with an empty line, as if the signal had cut the read itself short.
volatile sig_atomic_t readInterrupted = 0;
// The first terminate signal that arrived (SIGTERM or SIGHUP), 0 for none.
volatile sig_atomic_t terminateSignal = 0;

void OnSignal(int signal) {
    const int saved = errno;
    readInterrupted = 1;
    if (ctrlHandler != nullptr) {
        ctrlHandler(signal == SIGQUIT ? HostEvent_Break : HostEvent_Interrupt);
    }
    errno = saved;
}

void OnTerminate(int signal) {
    if (terminateSignal == 0) terminateSignal = signal;
}

// Refills the buffer; answers false with result set when no byte came.
bool Refill(HostReadResult_e& result) {
    StdinReader& in = stdinReader;
    if (in.ended) {
        result = HostRead_EndOfFile;
        return false;
    }
    for (;;) {
        // A terminate request ends the console's input: the shell unwinds.
        if (terminateSignal != 0) {
            result = HostRead_EndOfFile;
            return false;
        }
        if (readInterrupted != 0) {
            readInterrupted = 0;
            result = HostRead_Interrupted;
            return false;
        }
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, kInterruptCheckMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        const ssize_t got = read(STDIN_FILENO, in.data, sizeof in.data);
        if (got > 0) {
            in.start = 0;
            in.end = static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) {
            readInterrupted = 0;
            result = HostRead_Interrupted;
            return false;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            HostSleep(10);
            continue;
        }
        in.ended = true;
        result = HostRead_EndOfFile;
        return false;
    }
}

// Standard output (or error) whose reader went away: a write to it failed
// with EPIPE (SIGPIPE being ignored). The console is then gone, as a closed
// one is: the file is put on /dev/null (HostGuardStandardFiles does the same
// for a closed one), and what the run writes there from now on is dropped,
// while the run goes on to its end with its logs complete.
volatile sig_atomic_t stdoutGone = 0;
volatile sig_atomic_t stderrGone = 0;

void NoteFailedWrite(std::FILE* stream, int fd, volatile sig_atomic_t& gone) {
    if (errno != EPIPE) return;
    gone = 1;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, fd);
        close(null);
    }
    std::clearerr(stream);
}

// Flushes standard output, noting a reader that went away.
void FlushStdout() {
    if (std::fflush(stdout) == EOF) NoteFailedWrite(stdout, STDOUT_FILENO, stdoutGone);
}

void WriteAll(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t done = write(fd, text, length);
        if (done < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += done;
        length -= static_cast<std::size_t>(done);
    }
}

}  // namespace

void HostWriteStdout(const char* text) {
    static const bool atTerminal = isatty(STDOUT_FILENO) == 1;
    if (stdoutGone != 0) return;
    if (std::fputs(text, stdout) == EOF) {
        NoteFailedWrite(stdout, STDOUT_FILENO, stdoutGone);
    } else if (atTerminal) {
        FlushStdout();
    }
}

void HostFlushStdout() { FlushStdout(); }

void HostWriteStderr(const char* text) {
    FlushStdout();
    if (stderrGone != 0) return;
    if (std::fputs(text, stderr) == EOF || std::fflush(stderr) == EOF) {
        NoteFailedWrite(stderr, STDERR_FILENO, stderrGone);
    }
}

bool HostIgnoreBrokenPipe() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGPIPE, &action, nullptr) == 0;
}

HostReadResult_e HostReadLine(char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return HostRead_Line;
    std::size_t length = 0;
    bool gotAny = false;
    StdinReader& in = stdinReader;
    for (;;) {
        if (in.start == in.end) {
            HostReadResult_e result = HostRead_Line;
            if (!Refill(result)) {
                // A last line without its line feed still counts as a line,
                // unless a terminate request cut it short.
                if (result == HostRead_EndOfFile && gotAny && terminateSignal == 0) result = HostRead_Line;
                if (result != HostRead_Line) length = 0;
                buffer[length] = '\0';
                return result;
            }
        }
        const char c = in.data[in.start++];
        gotAny = true;
        if (c == '\n') break;
        if (length + 1 < size) {
            buffer[length++] = c;
        } else {
        }
    }
    buffer[length] = '\0';
    return HostRead_Line;
}

void HostYield() { sched_yield(); }

bool HostSetCtrlHandler(HostCtrlHandler handler) {
    ctrlHandler = handler;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: an interrupted read returns at once
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGQUIT, &action, nullptr) == 0;
}

void HostWriteStdoutRaw(const char* text, std::size_t length) { WriteAll(STDOUT_FILENO, text, length); }

bool HostSetTerminateHandler() {
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read or sleep it cuts short returns at once
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGHUP, &action, nullptr) == 0;
}

int HostTerminateSignal() { return terminateSignal; }

void HostClearTerminateSignal() { terminateSignal = 0; }

void HostEndByTerminateSignal() {
    const int signal = terminateSignal;
    if (signal == 0) return;
    FlushStdout();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t pending;
    sigemptyset(&pending);
    sigaddset(&pending, signal);
    sigprocmask(SIG_UNBLOCK, &pending, nullptr);
    raise(signal);
    // Not reached: the default handling of both signals ends the process.
    _exit(kSignalExitBase + signal);
}

void HostGuardStandardFiles() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number is taken: the one that was closed.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

bool HostInputPending() {
    const StdinReader& in = stdinReader;
    if (in.ended || std::memchr(in.data + in.start, '\n', in.end - in.start) != nullptr) return true;
    // Input waiting, the end of a pipe and a closed descriptor all answer at once.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0;
}

std::string HostModulePath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    return std::string(path, static_cast<std::size_t>(length));
}

std::uint32_t HostTickCount() {
    if (HostClockOverride* clock = HostClockOverrideInUse()) return clock->TickCount();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

void HostSleep(std::uint32_t milliseconds) {
    if (HostClockOverride* clock = HostClockOverrideInUse()) {
        clock->Sleep(milliseconds);
        return;
    }
    // What was written before the pause is seen during it.
    FlushStdout();
    timespec wait{static_cast<time_t>(milliseconds / 1000u), static_cast<long>(milliseconds % 1000u) * 1000000L};
    // A signal cuts the sleep short; the caller polls its interrupt flag afterwards.
    nanosleep(&wait, nullptr);
}

bool HostFileExists(const char* path) {
    struct stat info {};
    return path != nullptr && stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}

int HostConsoleRows() {
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
}

std::int64_t HostCalendarTime() {
    if (HostClockOverride* clock = HostClockOverrideInUse()) return clock->CalendarTime();
    return static_cast<std::int64_t>(std::time(nullptr));
}

bool HostSetConsoleBufferSize(bool /*standardError*/, int /*columns*/, int /*rows*/) { return true; }
