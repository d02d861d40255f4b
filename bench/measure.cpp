// Runs a program and reports what it cost: measure STDIN STDOUT PROGRAM ARGS...
//
// The program runs with its standard input from the file STDIN and its
// standard output and error to the file STDOUT (/dev/null, say). One line goes
// to standard output: the exit code, the wall-clock, user and system seconds
// and the peak resident memory in KiB, from wait4 of the child.
//
// The throughput driver runs every workload through this small process
// because a child's peak memory counts the memory of the process it was
// forked from: forked from the driver itself it would count the driver's.
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kUsageError = 2;
constexpr int kFirstProgramArgument = 3;

// Opens the file on the descriptor.
bool Redirect(const char* name, int flags, int descriptor) {
    const int opened = open(name, flags, 0644);
    if (opened < 0) return false;
    const bool done = dup2(opened, descriptor) >= 0;
    close(opened);
    return done;
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    if (argc <= kFirstProgramArgument) {
        std::fprintf(stderr, "usage: measure STDIN STDOUT PROGRAM [ARGS...]\n");
        return kUsageError;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return kUsageError;
    }
    if (child == 0) {
        if (!Redirect(argv[1], O_RDONLY, STDIN_FILENO) || !Redirect(argv[2], O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO) ||
            dup2(STDOUT_FILENO, STDERR_FILENO) < 0) {
            _exit(kUsageError);
        }
        execv(argv[kFirstProgramArgument], argv + kFirstProgramArgument);
        _exit(kUsageError);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return kUsageError;
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%d %.6f %.6f %.6f %ld\n", code, wall.count(), Seconds(usage.ru_utime), Seconds(usage.ru_stime),
                usage.ru_maxrss);
    return 0;
}
