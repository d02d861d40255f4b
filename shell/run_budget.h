// A bound on the work that loops and nested scripts may do, for a driver that
// must get through every input quickly (the fuzz harness of the whole
// shell). The program sets none: every For then runs all its passes and
// every Run its script.
#pragma once

#include <cstdint>

struct W1T_RunBudget {
    // The passes past each loop's first, all loops together.
    std::uint64_t loopPasses;
    // The scripts that Run may start.
    std::uint64_t scriptRuns;
};

// Puts a budget in place (copied); null takes it away.
void SetRunBudget(const W1T_RunBudget* budget);
// The passes a loop of the count runs: all of them without a budget, else at
// least one and at most what the budget has left, which they use up.
std::uint32_t BudgetLoopPasses(std::uint32_t count);
// Whether one more script may run; uses up one run of the budget.
bool BudgetScriptRun();
