#include "startup/kalder.h"

#include "commands/command_tables.h"
#include "ct_client.h"
#include "io/console.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "io/text.h"
#include "platform/host/host.h"
#include "platform/host/line_editor.h"
#include "platform/host/regular_file.h"
#include "shell/completion.h"
#include "shell/interrupt.h"
#include "shell/junit_report.h"
#include "shell/shell.h"
#include "startup/registry.h"
#include "vx_symbols.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr std::size_t kSymbolTablePathSize = 1000;
constexpr const char* kSymbolTableKey = "SOFTWARE\\Zentravo\\NXLS Client\\Environment";
constexpr const char* kSymbolTableValue = "SymbolTablePath";
constexpr const char* kDefaultSymbolTable = "NXLSsym.tbl";
constexpr const char* kDelimiters = " \t";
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

// The script file the argument names: lower-cased, with ".sim" appended
// unless ".sim" occurs in it; empty (after the message) when there is no such
// file. A name that does not fit its buffer, or whose "run" line would not,
// cannot be opened either; the listener of the run hears of it.
std::string ScriptFromArgument(const std::string& argument, W1T_RunListener& listener) {
    std::string name = ToLower(argument);
    if (name.find(".sim") == std::string::npos) name += ".sim";
    const bool fits = name.size() < kScriptNameSize && name.size() + std::strlen("run ") < kRunTextSize;
    if (!fits || !HostFileExists(name.c_str())) {
        const std::string message = "Unable to open file '" + name + "', ignoring...";
        HostWriteStdout((message + "\n").c_str());
        listener.ScriptNotRun(name, message);
        return std::string();
    }
    return name;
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

int KalderMain(const std::string& commandLine) {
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
    if (SetupSymbols() == 0) return 1;

    const std::string modulePath = HostModulePath();
    if (modulePath.empty()) {
        WriteModulePathFailure();
        return 1;
    }

    // The report of the scripts run, which the top-level shell owns from its
    // start and writes when it ends.
    std::unique_ptr<W1T_RunListener> report = MakeJUnitListener(std::getenv(kJUnitReportVariable));
    W1T_RunListener quiet;
    W1T_RunListener& listener = report ? *report : quiet;

    std::size_t pos = std::min(modulePath.size(), commandLine.size());
    const std::string scriptArgument = NextToken(commandLine, pos);
    const std::string optionArgument = NextToken(commandLine, pos);

    std::string scriptName;
    if (!scriptArgument.empty()) scriptName = ScriptFromArgument(scriptArgument, listener);
    int runInteractively = 1;
    if (!optionArgument.empty()) {
        if (EqualsIgnoringCase(optionArgument.c_str(), "quit")) {
            runInteractively = 0;
        } else {
            const std::string usage = "usage: " + modulePath + " [scriptName] [quit]\n";
            HostWriteStdout(usage.c_str());
        }
    }

    W1T_EndResult_e endResult = W1T_Continue;
    {
        auto input = std::make_unique<W1T_Input>();
        auto output = std::make_unique<W1T_Output>();
        output->InitLogFiles("KalderOut");
        auto shell = std::make_unique<W1T_Shell>(KalderRegistry(), input.get(), output.get(), "Quit");
        shell->SetListener(std::move(report));

        SendToStdOutAndStandardLog("Welcome to Kalder (type 'help' for a list of commands)\r\n", 1);
        HostSetCtrlHandler(AppCtrlHandler);

        if (!scriptName.empty()) {
            char text[kRunTextSize];
            std::snprintf(text, sizeof text, "Running \"%s\"...\n", scriptName.c_str());
            SendToStdOutAndStandardLog(text, 1);
            std::snprintf(text, sizeof text, "run %s", scriptName.c_str());
            endResult = shell->ExecuteSingleCommand(text, Exec_Run);
        }
        if (runInteractively == 1) {
            // At a terminal the prompt reads through the line editor, which
            // completes command words and variable names.
            const W1T_Completer completer(shell.get());
            const ConsoleLineEditing editing(
                [&completer](const std::string& line, std::size_t cursor) { return completer.Complete(line, cursor); });
            endResult = shell->Run(Exec_Run);
        }

        // Teardown in the reverse order of construction; the top-level shell
        // writes the report as it ends.
        shell.reset();
        output.reset();
        input.reset();
    }
    VXsym_Shutdown();
    CT_Shutdown(&error);
    return endResult == W1T_Quit ? 1 : 0;
}
