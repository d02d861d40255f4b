// The program's command tables: every shell command, board-simulator
// command and API-function command, in registration order, which the
// program hands the top-level shell (and so every shell nested in it).
#pragma once

#include "shell/capabilities.h"

#include <cstddef>

// How many instructions each table holds.
inline constexpr std::size_t kShellCommandCount = 17;
inline constexpr std::size_t kResourceCommandCount = 13;
inline constexpr std::size_t kFunctionCount = 130;

// The tables, and with them the end of the program's session with the
// simulator when the top-level shell ends.
W1T_CommandTables KalderCommandTables();
// The registry of the tables, built on first use, once for the process.
const W1T_Registry& KalderRegistry();
