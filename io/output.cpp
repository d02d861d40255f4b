#include "io/output.h"

#include "io/console.h"
#include "io/input.h"
#include "io/limits.h"
#include "io/log.h"
#include "io/text.h"

#include "platform/host/atomic_file.h"
#include "platform/host/host.h"

#include <cerrno>
#include <cstring>
#include <set>

LoggingModeType_e W1T_Output::loggingMode = LoggingOn;

namespace {

constexpr const char* kDefaultBaseName = "KalderOut";
constexpr const char* kNewRunMark = "New Run --------------------------------------------";

bool ContainsIgnoringCase(const std::string& text, const char* word) {
    return ToLower(text).find(word) != std::string::npos;
}

// A script that Write could not record, told on standard error each time.
void WarnScriptNotWritten(const std::string& name, const std::string& reason) {
    const std::string text = "kalder: cannot write script file '" + name + "': " + reason + "\n";
    HostWriteStderr(text.c_str());
}

// One warning per file name for the whole run: a script run a thousand
// times in a loop warns once about its log.
void WarnOnce(const char* what, const std::string& name, int reason) {
    static std::set<std::string> warned;
    if (!warned.insert(name).second) return;
    const std::string text =
        std::string("kalder: cannot ") + what + " log file '" + name + "': " + std::strerror(reason) + "\n";
    HostWriteStderr(text.c_str());
}

}  // namespace

// ---- W1T_LogFile ----

W1T_LogFile* W1T_LogFile::firstOpen = nullptr;

void W1T_LogFile::Open(const std::string& fileName, const char* mode) {
    Close();
    name = fileName;
    file = std::fopen(fileName.c_str(), mode);
    if (file == nullptr) {
        WarnOnce("open", name, errno);
        return;
    }
    next = firstOpen;
    if (next != nullptr) next->previous = this;
    firstOpen = this;
}

void W1T_LogFile::Refuse(const std::string& fileName, int reason) {
    Close();
    name = fileName;
    WarnOnce("open", name, reason);
}

void W1T_LogFile::Write(const char* text) {
    if (file != nullptr && std::fputs(text, file) == EOF) Fail("write", errno);
}

void W1T_LogFile::Flush() {
    if (file != nullptr && std::fflush(file) == EOF) Fail("write", errno);
}

void W1T_LogFile::Close() {
    if (file == nullptr) return;
    Unlist();
    // What was still buffered is written now: a full device tells it here.
    const int closed = std::fclose(file);
    const int reason = errno;
    file = nullptr;
    if (closed == EOF) WarnOnce("write", name, reason);
}

void W1T_LogFile::FlushAll() {
    for (W1T_LogFile* log = firstOpen; log != nullptr;) {
        W1T_LogFile* const following = log->next;  // a failed flush unlists the log
        log->Flush();
        log = following;
    }
}

void W1T_LogFile::Fail(const char* what, int reason) {
    WarnOnce(what, name, reason);
    Unlist();
    std::fclose(file);  // already told: a second failure here says nothing new
    file = nullptr;
}

void W1T_LogFile::Unlist() {
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    if (firstOpen == this) firstOpen = next;
    previous = nullptr;
    next = nullptr;
}

// ---- W1T_Output ----

std::string LogFileName(const char* baseName, const char* extension) {
    const std::size_t room = kFileNameSize - 1 - std::strlen(extension);
    if (BoundedLength(baseName, room + 1) > room) return std::string();
    return std::string(baseName) + extension;
}

W1T_Output::W1T_Output() = default;

W1T_Output::~W1T_Output() { CloseLogFiles(); }

void W1T_Output::OpenLogFiles(const char* baseName, bool newRunMark) {
    CloseLogFiles();
    // A name that does not fit leaves its log closed.
    const auto open = [baseName](W1T_LogFile& log, const char* extension, const char* mode) {
        const std::string name = LogFileName(baseName, extension);
        if (name.empty()) {
            log.Refuse(std::string(baseName) + extension, ENAMETOOLONG);
        } else {
            log.Open(name, mode);
        }
    };
    open(errorLog, ".err", "a");
    open(standardLog, ".log", "w");
    if (newRunMark) WriteErrorLog(kNewRunMark);
}

void W1T_Output::CloseLogFiles() {
    standardLog.Close();
    errorLog.Close();
}

void W1T_Output::WriteErrorLog(const std::string& text) {
    // The error log's lines are few, and they are what a tester looks for
    // after a crash or a kill: each is on disk before the next command runs.
    errorLog.Write(text.c_str());
    errorLog.Write("\n");
    errorLog.Flush();
}

int W1T_Output::InitLogFiles(const char* baseName) {
    OpenLogFiles(baseName != nullptr ? baseName : kDefaultBaseName, true);
    return 0;
}

unsigned W1T_Output::FullErrorLog(const char* text, long line) {
    if (text == nullptr) return 1;
    // The console text is composed in a fixed buffer: a longer one is cut.
    char shown[kErrorTextSize];
    if (line != 0) {
        std::snprintf(shown, sizeof shown, "Error at line %ld, %s\n", line, text);
        StdOutAndStandardLog(shown, 1);
        WriteErrorLog("Error at line " + std::to_string(line) + ", " + text);
    } else {
        std::snprintf(shown, sizeof shown, "%s\n", text);
        StdOutAndStandardLog(shown, 1);
        WriteErrorLog(text);
    }
    return 1;
}

unsigned W1T_Output::StandardLogAndHistoryLog(const char* text) {
    StandardLog(text, 1);
    HistoryStore(text);
    return 1;
}

unsigned W1T_Output::StdOutAndStandardLog(const char* text, long newline) {
    StdOut(text, newline);
    StandardLog(text, newline);
    return 1;
}

unsigned W1T_Output::StdOut(const char* text, long newline) {
    if (text == nullptr) return 0;
    if (newline != 0) {
        const std::string shown = std::string(text) + "\n";
        Output(shown.c_str());
    } else {
        Output(text);
    }
    return 1;
}

void W1T_Output::Pause() {
    StdOutAndStandardLog("<Push 'enter' to continue>", 1);
    WaitEnter();
}

long W1T_Output::HelpPause() {
    W1T_Input* input = nullptr;
    W1T_Output* output = nullptr;
    GetLogging(input, output);
    StdOutAndStandardLog("<Push 'enter' to continue, or 'q' to quit help>", 1);
    const char* answer = input != nullptr ? input->GetLine(0) : nullptr;
    return (answer != nullptr && answer[0] == 'q') ? 0 : 1;
}

unsigned W1T_Output::StandardLog(const char* text, long newline) {
    if (text == nullptr || !standardLog.IsOpen()) return 0;
    if (StandardLoggingIsOn() == 0) return 1;
    standardLog.Write(text);
    if (newline != 0) standardLog.Write("\n");
    return 1;
}

int W1T_Output::HistoryStore(const char* text) {
    if (text == nullptr) return 0;
    if (HistoryLoggingIsOn() == 0) return 1;
    history.emplace_back(text);
    return 1;
}

int W1T_Output::HistoryRecall() {
    std::size_t shown = history.size();
    // The History command's own echo, standing last, is left out.
    if (shown > 0 && ContainsIgnoringCase(history.back(), "history")) --shown;
    for (std::size_t i = 0; i < shown; ++i) StdOutAndStandardLog(history[i].c_str(), 1);
    return 1;
}

int W1T_Output::WriteScript(const char* fileName) {
    if (fileName == nullptr) return 1;
    const bool extend = std::strchr(fileName, '.') == nullptr;
    // A name that does not fit is a file that cannot be opened.
    const std::string name = extend ? LogFileName(fileName, ".sim") : LogFileName(fileName, "");
    if (name.empty()) {
        WarnScriptNotWritten(std::string(fileName) + (extend ? ".sim" : ""), std::strerror(ENAMETOOLONG));
        return 1;
    }
    std::size_t written = history.size();
    // The Write command's own echo, standing last, is left out.
    if (written > 0 && ContainsIgnoringCase(history.back(), "write")) --written;
    std::string script;
    for (std::size_t i = 0; i < written; ++i) {
        script += history[i];
        script += '\n';
    }
    // Written whole or not at all: a failed write (a full disk) leaves an
    // earlier file of that name as it was, and is told on standard error.
    HostFileOutcome outcome;
    if (!HostWriteFileAtomically(name, script, &outcome)) WarnScriptNotWritten(name, HostFileProblem(outcome));
    return 1;
}

const char* W1T_Output::GetHistoryEntry(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= history.size()) return nullptr;
    return history[history.size() - 1 - static_cast<std::size_t>(index)].c_str();
}

int W1T_Output::GetNumHistoryEntries() const { return static_cast<int>(history.size()); }

void W1T_Output::SetLoggingModeOn() { loggingMode = LoggingOn; }
void W1T_Output::SetLoggingModeOff() { loggingMode = LoggingOff; }
LoggingModeType_e W1T_Output::GetLoggingMode() { return loggingMode; }

int W1T_Output::StandardLoggingIsOn() const {
    return (loggingMode == LoggingOn && standardLoggingLockCount == 0) ? 1 : 0;
}

int W1T_Output::HistoryLoggingIsOn() const {
    return (loggingMode == LoggingOn && historyLoggingLockCount == 0) ? 1 : 0;
}
