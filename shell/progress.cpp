/*
 * Times the progress line and words its text. Live objects form a stack linked through outer:
 * construction pushes, destruction pops, and Due lets just the top one draw, so they must end in
 * reverse order of creation.
 */
#include "shell/progress.h"

namespace {

// The innermost progress of the work under way, which alone draws.
W1T_Progress* innermost = nullptr;

constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr std::uint32_t kMillisecondsPerTenth = 100;

}  // namespace

W1T_Progress::W1T_Progress() : possible(HostProgressPossible()), start(HostTickCount()), outer(innermost) {
    innermost = this;
}

W1T_Progress::~W1T_Progress() {
    innermost = outer;
    if (drawn) HostEraseProgress();
}

// With a start at 0, a tick at 1000 draws nothing and one at 1001 draws; the next redraw is due
// from 1101.
bool W1T_Progress::Due(std::uint32_t now) const {
    // Tick differences stay right across a wrap of the count.
    if (innermost != this || now - start <= kDelayMs) return false;
    return !drawn || now - drawnAt >= kRedrawMs;
}

std::string W1T_Progress::Seconds(std::uint32_t milliseconds) {
    // Cuts off rather than rounds: 1590 gives 1 and 590 / 100 = 5, so "1.5 s".
    return std::to_string(milliseconds / kMillisecondsPerSecond) + "." +
           std::to_string(milliseconds % kMillisecondsPerSecond / kMillisecondsPerTenth) + " s";
}

std::string W1T_Progress::PassText(std::uint32_t pass, std::uint32_t count, std::uint32_t elapsedMs) {
    return "For: pass " + std::to_string(pass) + " of " + std::to_string(count) + ", " + Seconds(elapsedMs);
}

std::string W1T_Progress::WaitText(const std::string& what, std::uint32_t elapsedMs, std::uint32_t timeoutMs) {
    return what + ": " + Seconds(elapsedMs) + " of " + Seconds(timeoutMs);
}
