// The commands that steer the shell: Run, Quit, Exit, On, For and Next.
#pragma once

#include "shell/instruction.h"
#include "shell/status_verdict.h"

#include <cstddef>
#include <cstdint>
#include <string>

class W1T_Shell;
class W1T_InputFromBuffer;

// W1T_Quit when the word does not begin with "Continue" but begins with
// "quit" (ignoring case); otherwise W1T_Continue.
W1T_EndResult_e WhatAction(const char* word);

// The text that reports a quit for the status: "ON ", the status as a STATUS
// value prints ("UNKNOWN" for a code without a name), " QUIT occured...".
std::string OnQuitText(unsigned long status);

// The leading integer value of a loop count as a decimal conversion reads it:
// leading white space, an optional sign, digits; 0 when there are none. A
// value beyond the signed 32-bit range is held at its nearer end.
std::int32_t LoopCountValue(const char* text);

class W1T_RunCmd : public W1T_Command {
public:
    // Scripts nest at most this deep; a deeper Run is refused.
    static constexpr int kMaxScriptDepth = 64;
    // The file-name buffer holds this many characters, ".sim" included; a
    // longer name is refused whole.
    static constexpr std::size_t kMaxFileNameLength = 259;

    // How many scripts are running now, in every shell of the process.
    static int ScriptDepth();

    using W1T_Command::W1T_Command;
    const char* Name() override { return "Run"; }
    const char* Help() override { return "filename             - Execute a script from file."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
    // Runs the named, existing script in a nested shell.
    W1T_EndResult_e RunIt(const char* fileName);

private:
    // Reports the file as not to be seen.
    void ReportUnseen(const std::string& name);

    W1T_Shell* scriptShell = nullptr;
};

class W1T_QuitCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Quit"; }
    const char* Help() override { return "               - Terminate shell."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_ExitCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Exit"; }
    const char* Help() override { return "               - Terminate shell."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};

class W1T_OnCmd : public W1T_Command, public W1T_StatusVerdict {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "On"; }
    const char* Help() override { return "condition action - On OK/Started/Warning/Timeout/Fail/Fatal Abort/Continue"; }
    // The action stored for the status; reports a quit.
    W1T_EndResult_e Action(unsigned long status) override;

protected:
    W1T_EndResult_e ExecuteCommand() override;
    void ShowAction(const char* label, W1T_EndResult_e action);

private:
    // The stored action for a status code 0 to 5; none for any other code.
    W1T_EndResult_e* ActionFor(unsigned long status);

    W1T_EndResult_e onFatal = W1T_Continue;
    W1T_EndResult_e onFail = W1T_Continue;
    W1T_EndResult_e onWarning = W1T_Continue;
    W1T_EndResult_e onOK = W1T_Continue;
    W1T_EndResult_e onStarted = W1T_Continue;
    W1T_EndResult_e onTimeout = W1T_Continue;
};

class W1T_ForCmd : public W1T_Command {
public:
    // Loops nest at most this deep (the nesting level of the shells that run
    // their bodies); a deeper loop's body is taken and not run.
    static constexpr long kMaxLoopDepth = 64;

    using W1T_Command::W1T_Command;
    const char* Name() override { return "For"; }
    const char* Help() override { return " count ... Next        - Loops 'count' times."; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
    // Records the body and replays it count times.
    unsigned ForLoop(std::uint32_t count);

private:
    // Records the body up to its Next into the buffer, in a loop shell that
    // executes nothing; answers how the recording ended.
    W1T_EndResult_e Record(W1T_InputFromBuffer& body);
    // A loop too deep: its body is taken, so that its lines do not run in
    // this shell, and the loop is refused with one line.
    W1T_EndResult_e RefuseTooDeep();
    // Runs the replay shell over the recorded body count times, or until a
    // pass is interrupted; answers the result of the last pass run.
    W1T_EndResult_e Replay(W1T_Shell& replay, W1T_InputFromBuffer& body, std::uint32_t count);

    W1T_Shell* loopShell = nullptr;
};

class W1T_NextCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Next"; }
    const char* Help() override { return "               - Delimits a \"for\" loop"; }

protected:
    W1T_EndResult_e ExecuteCommand() override;
};
