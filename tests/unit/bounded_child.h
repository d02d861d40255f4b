// Runs a piece of a test in a child process with a bound on how long it may
// take: for calls that could wait for ever (an open of a FIFO without a
// writer), or that change what the whole process may do (the file-size
// limit). The body answers a text, which the parent gets back.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// How long a body may take before its child is killed: far more than any of
// these calls takes under the sanitizers, far less than a hang.
inline constexpr int kChildSeconds = 20;

// The body's answer, or "<timed out>" (the child is killed) or "<child
// failed>" when the child did not answer.
inline std::string InBoundedChild(const std::function<std::string()>& body, int seconds = kChildSeconds) {
    int ends[2];
    if (pipe(ends) != 0) return "<no pipe>";
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return "<no child>";
    if (child == 0) {
        close(ends[0]);
        const std::string answer = body();
        std::size_t done = 0;
        while (done < answer.size()) {
            const ssize_t put = write(ends[1], answer.data() + done, answer.size() - done);
            if (put <= 0) _exit(2);
            done += static_cast<std::size_t>(put);
        }
        _exit(0);
    }
    close(ends[1]);
    std::string answer;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd answered{ends[0], POLLIN, 0};
        if (poll(&answered, 1, static_cast<int>(left.count())) <= 0) continue;
        char chunk[4096];
        const ssize_t got = read(ends[0], chunk, sizeof chunk);
        if (got <= 0) {
            ended = true;
        } else {
            answer.append(chunk, static_cast<std::size_t>(got));
        }
    }
    close(ends[0]);
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!ended) return "<timed out>";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "<child failed>";
}
