// The read-execute loop. One class serves the top-level shell, the shell of a
// script and the recording and replaying shells of a loop; they differ only
// in what they are built with. The top-level shell is handed the program's
// registry of instructions; every nested shell shares its caller's registry
// and variables table, and makes instruction objects of its own.
#pragma once

#include "shell/end_result.h"

#include <memory>
#include <optional>
#include <string>

class W1T_Input;
class W1T_Output;
class W1T_VariablesTable;
class W1T_Capabilities;
class W1T_Instruction;
class W1T_Registry;
class W1T_RunListener;

class W1T_Shell {
public:
    // The top-level shell: it creates its own variables table, at nesting
    // level 0. The registry and the stop word must outlive the shell.
    W1T_Shell(const W1T_Registry& registry, W1T_Input* input, W1T_Output* output, const char* stopWord);
    // A shell nested in the caller (a script's, a loop's): it shares the
    // caller's variables table and registry, and reports to the listener of
    // the caller's top-level shell.
    W1T_Shell(W1T_Shell& caller, W1T_Input* input, W1T_Output* output, long nestingLevel, const char* stopWord);
    virtual ~W1T_Shell();
    W1T_Shell(const W1T_Shell&) = delete;
    W1T_Shell& operator=(const W1T_Shell&) = delete;

    // Reads and executes lines until an end result other than W1T_Continue.
    W1T_EndResult_e Run(Exec_e mode);
    // Executes one given line without reading input.
    W1T_EndResult_e ExecuteSingleCommand(char* line, Exec_e mode);
    // Adjusts the result for For and Next: counts nested loops while a body
    // is recorded, and ends a pass or a recording at its Next.
    void HandleForNextNesting(W1T_EndResult_e& result, const std::string& word, Exec_e mode, long& count);

    W1T_Input* GetInput() const { return input; }
    W1T_Output* GetOutput() const { return output; }
    W1T_VariablesTable* GetVarTab() const { return varTab; }
    long ForLoopNestingLevel() const { return nestingLevel; }
    long IsRunningAsScript() const { return runningAsScript; }
    W1T_Instruction* CapabilitiesFind(const char* word) const;
    // The program's registry, which every shell of the run shares.
    const W1T_Registry& Registry() const { return registry; }
    // Hands the top-level shell (of this one) the listener of the run, which
    // it owns; it hears that the run is over when the top-level shell ends.
    void SetListener(std::unique_ptr<W1T_RunListener> runListener);
    // The listener of the run, through which Run, Assert and On report: the
    // top-level shell's, or one that hears nothing when it has none.
    W1T_RunListener& Listener() const;
    // Lists the registry through this shell's sink; 0 when the tester stopped it.
    int CapabilitiesHelp(const char* name);

private:
    static void RemoveComments(char* line);
    // The first word of the line: letters and underscores after leading white
    // space. None for no line.
    static std::optional<std::string> FirstWord(const char* line);
    W1T_Shell(const W1T_Registry& registry, W1T_Input* input, W1T_Output* output, W1T_VariablesTable* table,
              long nestingLevel, const char* stopWord);
    W1T_EndResult_e IsItTimeToStop(const std::optional<std::string>& word) const;
    void ReportUnknownCommand(const char* line) const;

    W1T_Input* input;
    W1T_Input* savedLoggingInput = nullptr;
    W1T_VariablesTable* varTab;
    W1T_Output* output;
    W1T_Output* savedLoggingOutput = nullptr;
    const char* stopWord;
    long runningAsScript = 1;
    long nestingLevel;
    const W1T_Registry& registry;
    // The top-level shell: this one, or the one this shell is nested in.
    W1T_Shell* topLevel;
    std::unique_ptr<W1T_Capabilities> capabilities;
    // The listener of the run; only the top-level shell has one.
    std::unique_ptr<W1T_RunListener> listener;
    // The table that the top-level shell created and owns; empty in nested
    // shells, which use their caller's.
    std::unique_ptr<W1T_VariablesTable> ownedVarTab;
};
