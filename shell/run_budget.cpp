/*
 * Holds one budget for the whole program, which loops and script runs draw down; with none set,
 * nothing is limited.
 */
#include "shell/run_budget.h"

#include <algorithm>
#include <optional>

namespace {
std::optional<W1T_RunBudget> budgetLeft;
}  // namespace

void SetRunBudget(const W1T_RunBudget* budget) {
    budgetLeft.reset();
    if (budget != nullptr) budgetLeft = *budget;
}

std::uint32_t BudgetLoopPasses(std::uint32_t count) {
    if (!budgetLeft || count <= 1) return count;
    // The first pass is free: a count of 10 with 4 left gives 1 + 4 = 5 and leaves 0.
    const std::uint64_t extra = std::min<std::uint64_t>(count - 1, budgetLeft->loopPasses);
    budgetLeft->loopPasses -= extra;
    return static_cast<std::uint32_t>(1 + extra);
}

bool BudgetScriptRun() {
    if (!budgetLeft) return true;
    if (budgetLeft->scriptRuns == 0) return false;
    --budgetLeft->scriptRuns;
    return true;
}
