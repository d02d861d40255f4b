// The program's start-up and orderly end.
#pragma once

#include <cstddef>
#include <string>

struct KalderOptions;

// A script name holds at most 259 characters; the "Running" and "run" texts
// are composed in 200-character buffers.
inline constexpr std::size_t kScriptNameSize = 260;
inline constexpr std::size_t kRunTextSize = 200;
inline constexpr int kConsoleColumns = 80;
inline constexpr int kConsoleRows = 5000;

// The exit codes: a normal end; a failure (the symbol table not read, a
// script of the command line failed or not run); a command line that is
// wrong; a script of the command line cut short by Ctrl-C (128 + SIGINT, as
// a shell reports an interrupted command).
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

void SetupConsoleWindow();
// The whole run, given the module path followed by the arguments (those
// after the options), each led by one blank, and the options. Returns the
// exit code.
int KalderMain(const std::string& commandLine, const KalderOptions& options);
void SetupDebugging();
// Finds and loads the symbol table; answers 0 (after its message) when the
// table cannot be read.
int SetupSymbols();
// The console control handler: raises the interrupt flag; handles the
// interrupt and break events itself.
int AppCtrlHandler(unsigned long event);
