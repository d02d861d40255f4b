// The program's start-up and orderly end.
#pragma once

#include <cstddef>
#include <string>

// A script name holds at most 259 characters; the "Running" and "run" texts
// are composed in 200-character buffers.
inline constexpr std::size_t kScriptNameSize = 260;
inline constexpr std::size_t kRunTextSize = 200;
inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 5000;

void SetupConsoleWindow();
// The whole run, given the module path followed by the arguments, each led
// by one blank. Returns the exit code.
int KalderMain(const std::string& commandLine);
void SetupDebugging();
// Finds and loads the symbol table; answers 0 (after its message) when the
// table cannot be read.
int SetupSymbols();
// The console control handler: raises the interrupt flag; handles the
// interrupt and break events itself.
int AppCtrlHandler(unsigned long event);
