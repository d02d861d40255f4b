#include "commands/flow_commands.h"

#include "ct_kvs.h"
#include "io/buffer.h"
#include "io/output.h"
#include "io/script.h"
#include "io/text.h"
#include "platform/host/host.h"
#include "shell/interrupt.h"
#include "shell/run_budget.h"
#include "shell/run_listener.h"
#include "shell/shell.h"
#include "values/conversions.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>

namespace {

// Nested shells end at these words: a script at "Quit" (as the top-level
// shell does), a loop's shells only at "StopShell", so that a Quit inside a
// loop body reaches the Quit command and ends just the pass.
constexpr const char* kScriptStopWord = "Quit";
constexpr const char* kLoopStopWord = "StopShell";
constexpr const char* kScriptExtension = ".sim";
constexpr std::size_t kScriptExtensionLength = 4;
constexpr const char* kFileNamePrompt = "Script Filename";
constexpr const char* kLoopCountPrompt = "Loop FOR how many times";
constexpr const char* kLoopTooDeepText = "Loop nesting too deep - loop not run.";
// A status printed as a value never needs more room than this.
constexpr std::size_t kStatusTextSize = 1024;
// The code that no status reading yields: what the reader leaves on a failure.
constexpr CTuint32 kNoStatus = 255;

// The longest name that both the file-name buffer and the script source
// take: a name that either would refuse is refused before anything runs.
constexpr std::size_t kLongestScriptName =
    std::min(W1T_RunCmd::kMaxFileNameLength, W1T_InputScript::kMaxFileNameLength);

// The scripts running now, in every shell: raised for as long as one runs.
int scriptDepth = 0;

class ScriptDepthGuard {
public:
    ScriptDepthGuard() { ++scriptDepth; }
    ~ScriptDepthGuard() { --scriptDepth; }
    ScriptDepthGuard(const ScriptDepthGuard&) = delete;
    ScriptDepthGuard& operator=(const ScriptDepthGuard&) = delete;
};

// The labels of the settings listing, in the order it shows them: three
// blanks and the status name, filled with blanks to 23 characters.
struct ConditionLabel {
    CTuint32 status;
    const char* label;
};
constexpr ConditionLabel kConditionLabels[] = {
    {1, "   CT_statusOK         "}, {0, "   CT_statusStarted    "}, {2, "   CT_statusWarning    "},
    {5, "   CTses_statusTimeout "}, {3, "   CT_statusFail       "}, {4, "   CT_statusFatal      "},
};

bool EndsWithScriptExtension(const std::string& name) {
    return name.size() >= kScriptExtensionLength &&
           name.compare(name.size() - kScriptExtensionLength, kScriptExtensionLength, kScriptExtension) == 0;
}

}  // namespace

W1T_EndResult_e WhatAction(const char* word) {
    if (word == nullptr) return W1T_Continue;
    if (!StartsWithIgnoringCase(word, "Continue") && StartsWithIgnoringCase(word, "quit")) return W1T_Quit;
    return W1T_Continue;
}

std::string OnQuitText(unsigned long status) {
    char text[kStatusTextSize] = "UNKNOWN";
    // A code beyond 32 bits names no status; every other code prints as a
    // STATUS value does.
    if (status <= std::numeric_limits<CTuint32>::max()) {
        const CTuint32 code = static_cast<CTuint32>(status);
        text[0] = '\0';
        Var2Str(&code, CTkvs_valtypStatus, text, static_cast<int>(sizeof text));
    }
    return std::string("ON ") + text + " QUIT occured...";
}

std::int32_t LoopCountValue(const char* text) {
    if (text == nullptr) return 0;
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Accumulate in 64 bits and stop growing once past the 32-bit range: the
    // digits that follow cannot bring the value back.
    constexpr std::int64_t kBeyond = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 2;
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < kBeyond) value = value * 10 + (*text - '0');
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// ---- Run ----

int W1T_RunCmd::ScriptDepth() { return scriptDepth; }

W1T_EndResult_e W1T_RunCmd::ExecuteCommand() {
    const char* given = RequireToken(1, kFileNamePrompt);
    if (CanExecute() != 1 || given == nullptr) return W1T_Continue;

    // The name is read in lower case, and has ".sim" added unless it ends in it.
    std::string name = ToLower(given);
    if (!EndsWithScriptExtension(name)) name += kScriptExtension;
    // A name that does not fit the file-name buffer is refused whole, never
    // cut: a cut name could be another file's.
    if (name.size() > kLongestScriptName) {
        ReportUnseen(given);
        return W1T_Continue;
    }
    if (!HostFileExists(name.c_str())) {
        ReportUnseen(name);
        return W1T_Continue;
    }
    return RunIt(name.c_str());
}

void W1T_RunCmd::ReportUnseen(const std::string& name) {
    const std::string text = "Unable to see file \"" + name + "\"...";
    ShellOut()->StdOutAndStandardLog(text.c_str(), 1);
    Shell()->Listener().ScriptNotRun(name, text);
}

W1T_EndResult_e W1T_RunCmd::RunIt(const char* fileName) {
    // A script that runs itself would nest without end: past the limit the
    // Run line fails, which fails every script above it in turn. So does a
    // run past the budget that a driver may have set.
    if (scriptDepth >= kMaxScriptDepth || !BudgetScriptRun()) {
        const std::string text = std::string("Script nesting too deep - \"") + fileName + "\" not run.";
        ShellOut()->StdOutAndStandardLog(text.c_str(), 1);
        Shell()->Listener().ScriptNotRun(fileName, text);
        return W1T_Quit;
    }

    auto input = std::make_unique<W1T_InputScript>(fileName);
    auto output = std::make_unique<W1T_OutputScript>();
    // The script keeps its own standard log and error log beside it.
    output->InitLogFiles(fileName);

    W1T_EndResult_e result = W1T_Continue;
    Shell()->Listener().ScriptBegin(fileName);
    {
        const ScriptDepthGuard running;
        auto shell = std::make_unique<W1T_Shell>(*Shell(), input.get(), output.get(), Shell()->ForLoopNestingLevel(),
                                                 kScriptStopWord);
        scriptShell = shell.get();
        result = shell->Run(Exec_Run);
        scriptShell = nullptr;
    }

    W1T_EndResult_e answer = W1T_Continue;
    // What the report records the script failed with; empty when it did not.
    std::string failure;
    const std::string where =
        std::string("\"") + fileName + "\" on line " + std::to_string(input->GetLineNumber()) + ".";
    if (result == W1T_Quit) {
        failure = "Script execution failed - " + where;
        ShellOut()->StdOutAndStandardLog(failure.c_str(), 1);
        answer = W1T_Quit;
    } else if (result == W1T_Interrupted) {
        // The script ended at the interrupt without a message. Passing the
        // interrupt on ends a loop pass or script that ran this line too, so
        // that one Ctrl-C stops a loop over a script.
        failure = "Script interrupted - " + where;
        RaiseInterrupt();
    }
    Shell()->Listener().ScriptEnd(failure);
    // The shell is gone; now its source, then its sink (closing the logs).
    input.reset();
    output.reset();
    return answer;
}

// ---- Quit and Exit ----

W1T_EndResult_e W1T_QuitCmd::ExecuteCommand() {
    CanExecute();
    return W1T_Stop;
}

W1T_EndResult_e W1T_ExitCmd::ExecuteCommand() {
    CanExecute();
    return W1T_Stop;
}

// ---- On ----

W1T_EndResult_e W1T_OnCmd::ExecuteCommand() {
    const char* condition = GetToken(1);
    const char* action = GetToken(2);
    if (CanExecute() == 0) return W1T_Continue;

    if (condition == nullptr || action == nullptr) {
        ShellOut()->StdOutAndStandardLog("Current settings are...", 1);
        for (const ConditionLabel& entry : kConditionLabels) ShowAction(entry.label, *ActionFor(entry.status));
        return W1T_Continue;
    }

    CTuint32 status = kNoStatus;
    Str2CTstatus(condition, &status);
    W1T_EndResult_e* stored = ActionFor(status);
    if (stored == nullptr) {
        ShellOut()->StdOutAndStandardLog("Don't understand status condition!", 1);
        return W1T_Continue;
    }
    *stored = WhatAction(action);
    return W1T_Continue;
}

void W1T_OnCmd::ShowAction(const char* label, W1T_EndResult_e action) {
    const std::string text = std::string(label) + (action == W1T_Quit ? "Quit" : "Continue");
    ShellOut()->StdOutAndStandardLog(text.c_str(), 1);
}

W1T_EndResult_e* W1T_OnCmd::ActionFor(unsigned long status) {
    switch (status) {
        case 0:
            return &onStarted;
        case 1:
            return &onOK;
        case 2:
            return &onWarning;
        case 3:
            return &onFail;
        case 4:
            return &onFatal;
        case 5:
            return &onTimeout;
        default:
            return nullptr;
    }
}

W1T_EndResult_e W1T_OnCmd::Action(unsigned long status) {
    const W1T_EndResult_e* stored = ActionFor(status);
    const W1T_EndResult_e action = stored != nullptr ? *stored : W1T_Continue;
    if (action == W1T_Quit) {
        const std::string text = OnQuitText(status);
        ShellOut()->StdOutAndStandardLog(text.c_str(), 1);
        Shell()->Listener().Detail(text);
    }
    return action;
}

// ---- For and Next ----

W1T_EndResult_e W1T_ForCmd::ExecuteCommand() {
    const char* text = RequireToken(1, kLoopCountPrompt);
    while (!Abandoned() && LoopCountValue(text) < 1) {
        ShellOut()->StdOutAndStandardLog("Loop count must be an integer greater than or equal to 1", 1);
        Prompt(kLoopCountPrompt, 1);
        text = GetToken(1);
    }
    if (Abandoned()) {
        CanExecute();
        return W1T_Continue;
    }
    // At least 1 and at most the largest signed 32-bit value here.
    const auto count = static_cast<std::uint32_t>(LoopCountValue(text));
    if (CanExecute() != 1) return W1T_Continue;
    if (Shell()->ForLoopNestingLevel() >= kMaxLoopDepth) return RefuseTooDeep();
    ForLoop(count);
    return W1T_Continue;
}

W1T_EndResult_e W1T_ForCmd::RefuseTooDeep() {
    // Like a Run too deep, the line fails, which ends the pass or script it
    // stands in.
    ShellOut()->StdOutAndStandardLog(kLoopTooDeepText, 1);
    Shell()->Listener().Detail(kLoopTooDeepText);
    W1T_InputFromBuffer body;
    if (Record(body) == W1T_Interrupted) RaiseInterrupt();
    return W1T_Quit;
}

W1T_EndResult_e W1T_ForCmd::Record(W1T_InputFromBuffer& body) {
    // The lines are taken and echoed but not executed; the echoes go into the
    // body buffer, everything else on to this shell's sink.
    W1T_OutputToBuffer bufferSink(ShellOut());
    bufferSink.loanBuffer(&body);
    W1T_Shell recorder(*Shell(), ShellIn(), &bufferSink, Shell()->ForLoopNestingLevel() + 1, kLoopStopWord);
    loopShell = &recorder;
    const W1T_EndResult_e recorded = recorder.Run(Exec_NoRun);
    loopShell = nullptr;
    return recorded;
}

unsigned W1T_ForCmd::ForLoop(std::uint32_t count) {
    W1T_Output* output = ShellOut();
    const long level = Shell()->ForLoopNestingLevel() + 1;
    auto body = std::make_unique<W1T_InputFromBuffer>();
    const W1T_EndResult_e recorded = Record(*body);
    // A line that named no instruction drops the loop. So does an interrupt:
    // the tester broke off typing the body, and the interrupt goes on to the
    // shell that runs this For line.
    if (recorded == W1T_Quit) return 0;
    if (recorded == W1T_Interrupted) {
        RaiseInterrupt();
        return 0;
    }

    // Replay: one shell, and so one set of On settings, for every pass.
    auto replay = std::make_unique<W1T_Shell>(*Shell(), body.get(), output, level, kLoopStopWord);
    loopShell = replay.get();
    const W1T_EndResult_e last = Replay(*replay, *body, BudgetLoopPasses(count));
    loopShell = nullptr;
    replay.reset();
    body.reset();
    // An interrupted pass ends the loop; passing the interrupt on ends the
    // pass or script that runs this For line too.
    if (last == W1T_Interrupted) RaiseInterrupt();
    return 0;
}

W1T_EndResult_e W1T_ForCmd::Replay(W1T_Shell& replay, W1T_InputFromBuffer& body, std::uint32_t count) {
    W1T_Output* output = ShellOut();
    // The first pass is logged and kept in the history: the loop appears
    // there once, however many passes run.
    body.Reset();
    W1T_EndResult_e result = replay.Run(Exec_Run);
    output->StandardLoggingLockCountIncrement();
    output->HistoryLoggingLockCountIncrement();
    // Every pass runs, whatever the one before answered, unless the tester
    // interrupted it.
    for (std::uint32_t done = 1; done < count && result != W1T_Interrupted; ++done) {
        body.Reset();
        result = replay.Run(Exec_Run);
    }
    output->StandardLoggingLockCountDecrement();
    output->HistoryLoggingLockCountDecrement();
    return result;
}

W1T_EndResult_e W1T_NextCmd::ExecuteCommand() {
    CanExecute();
    // Inside a loop (or a script run from one) the shell's nesting handling
    // makes this the end of the recording or of the pass.
    if (Shell()->ForLoopNestingLevel() > 0) return W1T_Continue;
    ShellOut()->StdOutAndStandardLog("There is no matching 'For' for this 'Next' - ignoring", 1);
    return W1T_Quit;
}
