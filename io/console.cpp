#include "io/console.h"

#include "io/history_file.h"
#include "io/output.h"
#include "platform/host/host.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace {
int IOInitialised = 0;
// While lines are edited: the history file the command lines go to, and the
// prompt the editor shows at the next read.
std::unique_ptr<W1T_HistoryFile> historyFile;
std::string editorPrompt;
bool capturingPrompt = false;

// Reads one line through the line editor, as GetALine reads plainly.
int EditALine(char* buffer, int size, ConsoleLine_e kind) {
    if (!HostInputPending()) {
        FlushLogFiles();
        HostFlushStdout();
    }
    const std::string prompt = std::exchange(editorPrompt, std::string());
    const HostReadResult_e result = LineEditorReadLine(prompt.c_str(), buffer, static_cast<std::size_t>(size));
    HostYield();
    if (result == HostRead_EndOfFile) return 0;
    if (result == HostRead_Line && kind == ConsoleLine_Command && W1T_HistoryFile::Keeps(buffer)) {
        LineEditorRemember(buffer);
        historyFile->Append(buffer);
    }
    return 1;
}
}  // namespace

bool ConsoleStartLineEditing(LineCompleter completer) {
    if (LineEditorRunning()) return true;
    if (!LineEditorStart(std::move(completer), W1T_HistoryFile::kMaxEntries)) return false;
    historyFile = std::make_unique<W1T_HistoryFile>(W1T_HistoryFile::PathFromEnvironment());
    for (const std::string& entry : historyFile->Load()) LineEditorRemember(entry.c_str());
    // A history file refused (a FIFO, /dev/zero, one too long) is told once;
    // the lines of this run are then kept in the recall list only.
    if (!historyFile->Problem().empty()) {
        const std::string warning =
            "kalder: cannot read history file '" + historyFile->Path() + "': " + historyFile->Problem() + "\n";
        HostWriteStderr(warning.c_str());
    }
    return true;
}

void ConsoleStopLineEditing() {
    LineEditorStop();
    historyFile.reset();
    editorPrompt.clear();
}

bool ConsoleEditsLines() { return LineEditorRunning(); }

ConsolePromptCapture::ConsolePromptCapture() {
    editorPrompt.clear();
    capturingPrompt = LineEditorRunning();
}

ConsolePromptCapture::~ConsolePromptCapture() { capturingPrompt = false; }

void ConfigureInputOutput() { IOInitialised = 1; }

void Output(const char* text) {
    if (text == nullptr || IOInitialised != 1) return;
    if (capturingPrompt) {
        editorPrompt += text;
        return;
    }
    HostWriteStdout(text);
}

int Input(char* buffer, int size, ConsoleLine_e kind) {
    if (buffer == nullptr || size <= 0) return 1;
    if (IOInitialised != 1) {
        buffer[0] = '\0';
        return 1;
    }
    return LineEditorRunning() ? EditALine(buffer, size, kind) : GetALine(buffer, size);
}

int GetALine(char* buffer, int size) {
    // Before the shell waits for the tester, every line written so far goes
    // to disk and to the console: a tester reading the logs then sees them
    // whole, and a program driving the shell sees the prompt.
    if (!HostInputPending()) {
        FlushLogFiles();
        HostFlushStdout();
    }
    const HostReadResult_e result = HostReadLine(buffer, static_cast<std::size_t>(size));
    HostYield();
    // An interrupted read leaves an empty line behind and reading goes on.
    return result == HostRead_EndOfFile ? 0 : 1;
}
