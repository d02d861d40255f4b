#include "startup/kalder.h"

#include "commands/command_tables.h"
#include "commands/flow_commands.h"
#include "ct_client.h"
#include "io/console.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "io/script.h"
#include "io/text.h"
#include "platform/host/host.h"
#include "platform/host/line_editor.h"
#include "platform/host/regular_file.h"
#include "shell/completion.h"
#include "shell/interrupt.h"
#include "shell/junit_report.h"
#include "shell/shell.h"
#include "simulator/commands.h"
#include "simulator/simtarn.h"
#include "startup/options.h"
#include "startup/registry.h"
#include "values/conversions.h"
#include "vx_symbols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kSymbolTablePathSize = 1000;
constexpr const char* kSymbolTableKey = "SOFTWARE\\Zentravo\\NXLS Client\\Environment";
constexpr const char* kSymbolTableValue = "SymbolTablePath";
constexpr const char* kDefaultSymbolTable = "NXLSsym.tbl";
constexpr const char* kDelimiters = " \t";
// The kind of a symbol-table entry that names a symbol.
constexpr const char* kSymbolKind = "symbol";
// The environment variable naming the file of the run's JUnit report.
constexpr const char* kJUnitReportVariable = "KALDER_JUNIT";

void WriteModulePathFailure() {
    HostWriteStdout("In KalderMain(), call to GetModuleFileName() failed.  ");
    HostWriteStdout("Now quitting...\n");
}

// The next token of the command line at or after pos, or an empty text.
std::string NextToken(const std::string& line, std::size_t& pos) {
    const std::size_t start = line.find_first_not_of(kDelimiters, pos);
    if (start == std::string::npos) {
        pos = line.size();
        return std::string();
    }
    const std::size_t end = line.find_first_of(kDelimiters, start);
    pos = end == std::string::npos ? line.size() : end;
    return line.substr(start, pos - start);
}

// The script file the argument names: as given, else lower-cased, with
// ".sim" appended unless ".sim" occurs in it; empty (after the message) when
// there is no such file. A name that does not fit its buffer, or whose "run"
// line would not, cannot be opened either; the listener of the run hears of it.
std::string ScriptFromArgument(const std::string& argument, W1T_RunListener& listener) {
    const std::string name = ScriptFileFor(argument, Extension_UnlessSimInside);
    const bool fits = name.size() < kScriptNameSize && name.size() + std::strlen("run ") < kRunTextSize;
    if (!fits || !HostFileExists(name.c_str())) {
        const std::string message = "Unable to open file '" + name + "', ignoring...";
        HostWriteStdout((message + "\n").c_str());
        listener.ScriptNotRun(name, message);
        return std::string();
    }
    return name;
}

// What the scripts of the command line came to: the listener of the run
// (the JUnit report, when one is kept) hears everything through it, and it
// notes a script that the top-level shell could not run.
class CommandLineRun : public W1T_RunListener {
public:
    explicit CommandLineRun(std::unique_ptr<W1T_RunListener> report) : report(std::move(report)) {}

    void ScriptBegin(const std::string& fileName) override {
        ++depth;
        if (report) report->ScriptBegin(fileName);
    }
    void ScriptEnd(const std::string& failure) override {
        --depth;
        if (report) report->ScriptEnd(failure);
    }
    void ScriptNotRun(const std::string& fileName, const std::string& message) override {
        if (depth == 0) notRun = true;
        if (report) report->ScriptNotRun(fileName, message);
    }
    void Detail(const std::string& text) override {
        if (report) report->Detail(text);
    }
    void RunEnd() override {
        if (report) report->RunEnd();
    }

    // Whether a script of the command line could not be opened or seen.
    bool SomeScriptNotRun() const { return notRun; }

private:
    std::unique_ptr<W1T_RunListener> report;
    int depth = 0;
    bool notRun = false;
};

// The symbol table file the run loaded.
std::string symbolTablePath;

// The symbol names of the loaded table, for Tab: the name of every entry of
// the kind "symbol" in its file, as far as the loaded table knows it by that
// name. The table's service names no entries itself, so its file is read
// again (as a regular file within the table's bound).
std::vector<std::string> SymbolNamesOfTable(const std::string& path) {
    std::vector<std::string> names;
    std::string text;
    if (pNXLSSymbolTable == nullptr || !HostReadRegularFile(path, VXsym_maxTableFileBytes, text)) return names;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        std::size_t pos = 0;
        const std::string kind = NextToken(line, pos);
        const std::string name = NextToken(line, pos);
        CTkey symbol = 0;
        if (kind == kSymbolKind && pNXLSSymbolTable->NameToSymbol(name.c_str(), &symbol).status == 1) {
            names.push_back(name);
        }
    }
    return names;
}

// The words that complete an argument of each kind, from the layers that read
// them; the symbol names are read once, when first asked for.
std::vector<std::string> CompletionWords(W1T_ArgumentKind_e kind) {
    static std::optional<std::vector<std::string>> symbols;
    switch (kind) {
        case Arg_Symbol:
            if (!symbols) symbols = SymbolNamesOfTable(symbolTablePath);
            return *symbols;
        case Arg_Mode:
            return ModeWords();
        case Arg_Action:
            return ActionWords();
        case Arg_Channel:
            return BoardChannelNames();
        default:
            return SimulatorWords(kind);
    }
}

// The names by which the sources without a file of their own are reported:
// as they were given on the command line.
constexpr const char* kLinesSourceName = "-c";
constexpr const char* kStandardInputSourceName = "-";

// Runs one source of the command line's options as a script of the
// top-level shell.
W1T_ScriptOutcome_e RunBatchSource(W1T_Shell& shell, W1T_Output& output, const KalderBatchSource& source,
                                   bool& notRun) {
    switch (source.kind) {
        case KalderBatchSource::Lines: {
            W1T_InputLines input(source.lines);
            W1T_OutputInlineScript sink(&output);
            if (!ScriptMayRun(shell, kLinesSourceName)) break;
            return RunScriptIn(shell, input, sink, kLinesSourceName);
        }
        case KalderBatchSource::StandardInput: {
            W1T_InputStandardScript input;
            W1T_OutputInlineScript sink(&output);
            if (!ScriptMayRun(shell, kStandardInputSourceName)) break;
            return RunScriptIn(shell, input, sink, kStandardInputSourceName);
        }
        case KalderBatchSource::File: {
            // The file exactly as named, keeping its own logs beside it.
            const char* name = source.file.c_str();
            W1T_InputScript input(name, W1T_InputScript::AsGiven);
            if (!HostFileExists(name) || !input.IsOpen()) {
                const std::string message = "Unable to open file '" + source.file + "', ignoring...";
                output.StdOutAndStandardLog(message.c_str(), 1);
                shell.Listener().ScriptNotRun(source.file, message);
                break;
            }
            if (!ScriptMayRun(shell, source.file)) break;
            W1T_OutputScript sink;
            sink.InitLogFiles(name);
            output.StdOutAndStandardLog(("Running \"" + source.file + "\"...\n").c_str(), 1);
            return RunScriptIn(shell, input, sink, source.file);
        }
    }
    notRun = true;
    return Script_Failed;
}

}  // namespace

void SetupConsoleWindow() {
    if (!HostSetConsoleBufferSize(false, kConsoleColumns, kConsoleRows)) {
        HostWriteStderr("Unable to increase the stdout screen size\n");
        return;
    }
    if (!HostSetConsoleBufferSize(true, kConsoleColumns, kConsoleRows)) {
        HostWriteStderr("Unable to increase the stderr screen size\n");
    }
}

void SetupDebugging() {}

int SetupSymbols() {
    symbolTablePath.clear();
    char path[kSymbolTablePathSize];
    std::snprintf(path, sizeof path, "%s", kDefaultSymbolTable);
    {
        // A missing key or value leaves the default in place; so does a value
        // that is refused (not a regular file, too long), which is told.
        NT_RegKey key(RegLocalMachine(), kSymbolTableKey, KEY_QUERY_VALUE);
        std::string problem;
        if (key.IsValid() && key.GetValue(kSymbolTableValue, path, sizeof path, &problem) == 0 && !problem.empty()) {
            HostWriteStderr(
                (std::string("kalder: cannot read registry value '") + kSymbolTableValue + "': " + problem + "\n")
                    .c_str());
        }
    }
    if (VXsym_Initialize(path).status != 1) {
        HostWriteStdout("Error: Unable to read symbol table.\r\n");
        HostWriteStdout("\n");
        // A table refused unread (a FIFO, /dev/zero, a file too long) is told why.
        const HostFileOutcome found = HostCheckRegularFile(path, VXsym_maxTableFileBytes);
        if (found.result == HostFile_NotRegular || found.result == HostFile_TooLarge) {
            HostWriteStderr(
                (std::string("kalder: cannot read symbol table '") + path + "': " + HostFileProblem(found) + "\n")
                    .c_str());
        }
        return 0;
    }
    symbolTablePath = path;
    pNXLSSymbolTable->AddUint("CT_boolFalse", 0);
    pNXLSSymbolTable->AddUint("CT_boolTrue", 1);
    pNXLSSymbolTable->AddUint("NULL", 0);
    pNXLSSymbolTable->Sort();
    return 1;
}

int AppCtrlHandler(unsigned long event) {
    RaiseInterrupt();
    if (event == HostEvent_Interrupt || event == HostEvent_Break) {
        LineEditorNoteInterrupt(event);
        HostWriteStdoutRaw("\n", 1);
        return 1;
    }
    return 0;
}

int KalderMain(const std::string& commandLine, const KalderOptions& options) {
    // No file opened from here on may take the number of a closed standard
    // file. A terminate signal from here on ends the run in order: the shell
    // unwinds and the logs are closed (main then ends by the signal).
    HostGuardStandardFiles();
    // A console pipe whose reader went away ends the console, not the run.
    HostIgnoreBrokenPipe();
    HostSetTerminateHandler();
    CTerror error = 0;
    CT_Initialize(&error);
    SetupDebugging();
    if (SetupSymbols() == 0) return kExitFailure;

    const std::string modulePath = HostModulePath();
    if (modulePath.empty()) {
        WriteModulePathFailure();
        return kExitFailure;
    }

    // The report of the scripts run, which the top-level shell owns from its
    // start and writes when it ends, heard through what notes the outcome of
    // the command line's scripts.
    auto commandLineRun = std::make_unique<CommandLineRun>(MakeJUnitListener(std::getenv(kJUnitReportVariable)));
    CommandLineRun& scripts = *commandLineRun;

    std::size_t pos = std::min(modulePath.size(), commandLine.size());
    const std::string scriptArgument = NextToken(commandLine, pos);
    const std::string optionArgument = NextToken(commandLine, pos);

    std::string scriptName;
    if (!scriptArgument.empty()) scriptName = ScriptFromArgument(scriptArgument, scripts);
    // With sources given by options the run ends after them, as with quit.
    const bool batch = !options.sources.empty();
    int runInteractively = batch ? 0 : 1;
    if (!optionArgument.empty()) {
        if (EqualsIgnoringCase(optionArgument.c_str(), "quit")) {
            runInteractively = 0;
        } else {
            const std::string usage = "usage: " + modulePath + " [scriptName] [quit]\n";
            HostWriteStdout(usage.c_str());
        }
    }

    W1T_EndResult_e endResult = W1T_Continue;
    // How the scripts of the command line ended: one failed or was not run,
    // or Ctrl-C cut one short.
    bool failed = false;
    bool notRun = false;
    bool interrupted = false;
    {
        auto input = std::make_unique<W1T_Input>();
        auto output = std::make_unique<W1T_Output>();
        output->InitLogFiles("KalderOut");
        auto shell = std::make_unique<W1T_Shell>(KalderRegistry(), input.get(), output.get(), "Quit");
        shell->SetListener(std::move(commandLineRun));

        if (!options.quiet) SendToStdOutAndStandardLog("Welcome to Kalder (type 'help' for a list of commands)\r\n", 1);
        HostSetCtrlHandler(AppCtrlHandler);

        if (!scriptName.empty()) {
            char text[kRunTextSize];
            std::snprintf(text, sizeof text, "Running \"%s\"...\n", scriptName.c_str());
            SendToStdOutAndStandardLog(text, 1);
            std::snprintf(text, sizeof text, "run %s", scriptName.c_str());
            endResult = shell->ExecuteSingleCommand(text, Exec_Run);
            failed = endResult == W1T_Quit;
            // The top-level shell only clears an interrupt that ended the script.
            interrupted = ClearInterrupt() != 0;
        }
        // The sources of the options in turn, up to the first that does not pass.
        for (const KalderBatchSource& source : options.sources) {
            const W1T_ScriptOutcome_e outcome = RunBatchSource(*shell, *output, source, notRun);
            failed = outcome == Script_Failed;
            interrupted = ClearInterrupt() != 0 || outcome == Script_Interrupted;
            if (failed || interrupted || TerminateRequested()) break;
        }
        if (runInteractively == 1) {
            // At a terminal the prompt reads through the line editor, which
            // completes command words, variable names and arguments.
            const W1T_Completer completer(shell.get(), CompletionWords);
            const ConsoleLineEditing editing(
                [&completer](const std::string& line, std::size_t cursor) { return completer.Complete(line, cursor); });
            endResult = shell->Run(Exec_Run);
        }
        notRun = notRun || scripts.SomeScriptNotRun();

        // Teardown in the reverse order of construction; the top-level shell
        // writes the report as it ends.
        shell.reset();
        output.reset();
        input.reset();
    }
    VXsym_Shutdown();
    CT_Shutdown(&error);
    // The scripts decide the exit code when the run ends after them (quit,
    // or sources of the options): a script that failed or could not be run
    // is a failure, one cut short by Ctrl-C an interrupted run.
    if (runInteractively == 0) {
        if (interrupted) return kExitInterrupted;
        if (failed || notRun) return kExitFailure;
        return kExitSuccess;
    }
    return endResult == W1T_Quit ? kExitFailure : kExitSuccess;
}
