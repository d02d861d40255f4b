/*
 * Reads lines, cuts off comments, finds the instruction by the first word and executes it, until a
 * stop word, the end of input or a result other than W1T_Continue ends the loop. A nested shell
 * shares its caller's registry, variables table and listener; the top-level one owns its table and
 * closes the run. Each shell redirects logging to its own streams and restores the former pair
 * when destroyed, so shells must end in reverse order of creation.
 */
#include "shell/shell.h"

#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "io/text.h"
#include "shell/capabilities.h"
#include "shell/interrupt.h"
#include "shell/run_listener.h"
#include "shell/variables.h"

#include <cctype>
#include <cstring>
#include <utility>

W1T_Shell::W1T_Shell(const W1T_Registry& registry, W1T_Input* input, W1T_Output* output, const char* stopWord)
    : W1T_Shell(registry, input, output, nullptr, 0, stopWord) {}

W1T_Shell::W1T_Shell(W1T_Shell& caller, W1T_Input* input, W1T_Output* output, long nestingLevel,
                     const char* stopWord)
    : W1T_Shell(caller.registry, input, output, caller.varTab, nestingLevel, stopWord) {
    // The delegated constructor pointed topLevel at this shell; taking the caller's pointer lets
    // every depth reach the same listener.
    topLevel = caller.topLevel;
}

W1T_Shell::W1T_Shell(const W1T_Registry& registry, W1T_Input* input, W1T_Output* output, W1T_VariablesTable* table,
                     long nestingLevel, const char* stopWord)
    : input(input),
      varTab(table),
      output(output),
      stopWord(stopWord),
      nestingLevel(nestingLevel),
      registry(registry),
      topLevel(this) {
    GetLogging(savedLoggingInput, savedLoggingOutput);
    SetLogging(input, output);
    // A null table marks the top-level shell; Run and the destructor later tell the two kinds
    // apart by runningAsScript.
    if (table == nullptr) {
        ownedVarTab = std::make_unique<W1T_VariablesTable>();
        varTab = ownedVarTab.get();
        runningAsScript = 0;
    }
    // Made last, because instructions that start with their shell are bound to it and need its
    // streams and table in place.
    capabilities = std::make_unique<W1T_Capabilities>(registry, this);
}

W1T_Shell::~W1T_Shell() {
    // The instructions go first, while the logging and the variables table they may use are still
    // there.
    capabilities.reset();
    SetLogging(savedLoggingInput, savedLoggingOutput);
    if (runningAsScript == 0) {
        ownedVarTab.reset();
        varTab = nullptr;
        // The top-level shell ends what the commands hold for the run (the
        // program's session with the simulator), and then the run.
        registry.EndOfRun();
        if (listener) listener->RunEnd();
        listener.reset();
    }
}

W1T_EndResult_e W1T_Shell::Run(Exec_e mode) {
    // Starts at 1 for the loop whose body is being skipped. In Exec_NoRun an inner For raises it
    // to 2 and its Next lowers it to 1; the following Next reaches 0 and gives W1T_LoopEnd.
    long nestingCount = 1;
    W1T_EndResult_e result = W1T_Continue;
    do {
        // A terminate request ends every shell before it reads another line:
        // a nested one as an interrupt does (ending loops and scripts above
        // it too), the top-level one as Quit does.
        if (TerminateRequested()) return runningAsScript == 1 ? W1T_Interrupted : W1T_Stop;
        char* line = input->GetLine(1);
        RemoveComments(line);
        const std::optional<std::string> word = FirstWord(line);
        result = IsItTimeToStop(word);
        // A missing word stops here too, so word can be dereferenced below.
        if (result == W1T_Stop) break;

        if (W1T_Instruction* instruction = capabilities->Find(word->c_str())) {
            result = instruction->Execute(line, mode);
            HandleForNextNesting(result, *word, mode, nestingCount);
        } else {
            ReportUnknownCommand(line);
            result = runningAsScript == 1 ? W1T_Quit : W1T_Continue;
        }

        // At top level W1T_Quit does not end the shell, which goes on to the next line.
        if (runningAsScript == 0 && result == W1T_Quit) result = W1T_Continue;
        // ClearInterrupt stands first so that the flag is cleared at top level too, where the
        // result stays as it is; in a nested shell the interrupt overrides whatever the
        // instruction answered.
        if (ClearInterrupt() != 0 && runningAsScript == 1) result = W1T_Interrupted;
    } while (result == W1T_Continue);
    return result;
}

W1T_EndResult_e W1T_Shell::ExecuteSingleCommand(char* line, Exec_e mode) {
    RemoveComments(line);
    const std::optional<std::string> word = FirstWord(line);
    if (IsItTimeToStop(word) == W1T_Stop) {
        // No instruction runs to echo a stop line, so it is logged here.
        if (line != nullptr) output->StandardLogAndHistoryLog(line);
        return W1T_Stop;
    }
    if (W1T_Instruction* instruction = capabilities->Find(word->c_str())) return instruction->Execute(line, mode);
    ReportUnknownCommand(line);
    return W1T_Continue;
}

void W1T_Shell::HandleForNextNesting(W1T_EndResult_e& result, const std::string& word, Exec_e mode, long& count) {
    if (EqualsIgnoringCase(word.c_str(), "For")) {
        if (mode == Exec_NoRun) ++count;
    } else if (EqualsIgnoringCase(word.c_str(), "Next")) {
        if (mode == Exec_NoRun) {
            if (--count <= 0) result = W1T_LoopEnd;
        } else if (result == W1T_Continue) {
            // Outside a skipped body, a Next that went well ends this Run, handing W1T_LoopEnd to
            // its caller.
            result = W1T_LoopEnd;
        } else if (result == W1T_Quit) {
            result = W1T_Continue;  // a Next without its For
        }
    }
}

W1T_Instruction* W1T_Shell::CapabilitiesFind(const char* word) const { return capabilities->Find(word); }

void W1T_Shell::SetListener(std::unique_ptr<W1T_RunListener> runListener) {
    // Replaces, and so destroys, an earlier listener without calling its RunEnd.
    topLevel->listener = std::move(runListener);
}

W1T_RunListener& W1T_Shell::Listener() const {
    // Its methods do nothing, so callers can report without checking whether a listener was set.
    static W1T_RunListener quiet;
    return topLevel->listener ? *topLevel->listener : quiet;
}

int W1T_Shell::CapabilitiesHelp(const char* name) { return capabilities->Help(input, output, name); }

void W1T_Shell::RemoveComments(char* line) {
    if (line == nullptr) return;
    // Shortens the caller's buffer in place, so the instruction later gets the line without its
    // comment.
    if (char* comment = std::strstr(line, "//")) *comment = '\0';
}

std::optional<std::string> W1T_Shell::FirstWord(const char* line) {
    if (line == nullptr) return std::nullopt;
    while (*line != '\0' && std::isspace(static_cast<unsigned char>(*line))) ++line;
    const char* end = line;
    while (*end != '\0' && (IsAsciiLetter(*end) || *end == '_')) ++end;
    // Letters and underscores alone make up the word: "  Delay(10)" gives "Delay", and "123" gives
    // an empty word, not none.
    return std::string(line, end);
}

W1T_EndResult_e W1T_Shell::IsItTimeToStop(const std::optional<std::string>& word) const {
    // No word means there was no line at all; a blank line has an empty word and goes on to the
    // comparison.
    if (!word) return W1T_Stop;
    return StartsWithIgnoringCase(word->c_str(), stopWord) ? W1T_Stop : W1T_Continue;
}

// Reports only; the caller decides what follows: Run quits a script, ExecuteSingleCommand
// continues.
void W1T_Shell::ReportUnknownCommand(const char* line) const {
    // A line that holds nothing but white space (perhaps after its comment
    // was cut off) is passed over in silence.
    if (line == nullptr) return;
    while (*line != '\0' && std::isspace(static_cast<unsigned char>(*line))) ++line;
    if (*line != '\0') {
        output->StdOutAndStandardLog("ERROR: Not a known CT_shell Command or Function.", 1);
    }
}
