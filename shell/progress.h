// The progress line of long work at a terminal: a For loop's passes, a wait.
// Once the work has run for more than kDelayMs, one line on standard error
// says how far it is (pass n of N and the time gone, or the time waited of
// the time-out), redrawn at most every kRedrawMs and erased when the work
// ends. Only where standard error is a terminal (HostShowProgress): never in
// a log, a pipe or a file. Of work nested in other work (a wait in a loop's
// pass) the innermost draws the line; the one around it takes it over again
// once the inner work has ended.
#pragma once

#include "platform/host/host.h"

#include <cstdint>
#include <string>

class W1T_Progress {
public:
    static constexpr std::uint32_t kDelayMs = 1000;
    static constexpr std::uint32_t kRedrawMs = 100;

    W1T_Progress();
    ~W1T_Progress();
    W1T_Progress(const W1T_Progress&) = delete;
    W1T_Progress& operator=(const W1T_Progress&) = delete;

    // Draws the line that text (called with the milliseconds gone) makes,
    // when it is due; costs one look at the clock when it is not.
    template <typename Text>
    void Tick(Text text) {
        if (!possible) return;
        const std::uint32_t now = HostTickCount();
        if (!Due(now)) return;
        HostShowProgress(text(now - start));
        drawnAt = now;
        drawn = true;
    }

    // The lines: "For: pass 3 of 100, 1.5 s" and "WaitCmd Chan2: 1.5 s of 5.0 s".
    static std::string PassText(std::uint32_t pass, std::uint32_t count, std::uint32_t elapsedMs);
    static std::string WaitText(const std::string& what, std::uint32_t elapsedMs, std::uint32_t timeoutMs);
    // Milliseconds as seconds with one decimal: "1.5 s".
    static std::string Seconds(std::uint32_t milliseconds);

private:
    bool Due(std::uint32_t now) const;

    const bool possible;
    const std::uint32_t start;
    std::uint32_t drawnAt = 0;
    bool drawn = false;
    // The progress this one is nested in, which draws again after it.
    W1T_Progress* outer;
};
