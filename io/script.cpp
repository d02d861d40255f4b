#include "io/script.h"

#include "io/limits.h"
#include "io/log.h"
#include "io/output.h"
#include "io/text.h"
#include "platform/host/host.h"

#include <cstring>

namespace {

constexpr const char* kScriptExtension = ".sim";
constexpr const char* kDefaultScriptBaseName = "KalderScr";

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Empty or white space only.
bool IsBlank(const char* line) {
    for (; *line != '\0'; ++line) {
        if (!IsWhiteSpace(*line)) return false;
    }
    return true;
}

}  // namespace

W1T_InputScript::W1T_InputScript(const char* name, NameRule_e rule) {
    if (name == nullptr || BoundedLength(name, kMaxFileNameLength + 1) > kMaxFileNameLength) return;
    fileName = name;
    if (rule == AppendSim && fileName.find('.') == std::string::npos) fileName += kScriptExtension;
    script.reset(std::fopen(fileName.c_str(), "rb"));
}

W1T_InputScript::~W1T_InputScript() = default;

bool W1T_InputScript::ReadSourceLine() {
    if (!script) {
        lineBuffer[0] = '\0';
        return true;
    }
    constexpr std::size_t kMaxLength = kLineSize - 1;
    std::size_t length = 0;
    int c = 0;
    while ((c = std::fgetc(script.get())) != EOF && c != '\n' && c != '\r') {
        // Past the bound the rest of the file line is read and dropped.
        if (length < kMaxLength) lineBuffer[length++] = static_cast<char>(c);
    }
    // A carriage return ends the line too: with the line feed after it (a
    // CRLF file) as one line end, alone (old Mac line ends) by itself.
    if (c == '\r') {
        const int next = std::fgetc(script.get());
        if (next != '\n' && next != EOF) std::ungetc(next, script.get());
    }
    // A NUL byte read from the file ends the line's text there.
    lineBuffer[length] = '\0';
    return c == EOF;
}

char* W1T_InputScript::GetLine(long /*promptFlag*/) {
    lineBuffer[0] = '\0';
    if (!IsOpen()) return nullptr;
    bool atEnd = ReadSourceLine();
    if (atEnd && lineBuffer[0] == '\0') return nullptr;
    ++lineNumber;
    while (IsBlank(lineBuffer) && !atEnd) {
        atEnd = ReadSourceLine();
        ++lineNumber;
    }
    if (atEnd && IsBlank(lineBuffer)) {
        --lineNumber;
        return nullptr;
    }
    return lineBuffer;
}

std::optional<std::string> W1T_InputScript::PromptForItem(const char* name, const char* label, const char* message) {
    const std::string text = std::string("INVALID ARGUMENT: ") + OrEmpty(name) + OrEmpty(label) + OrEmpty(message) +
                             " is invalid\n                  " + OrEmpty(name) + " was called on line " +
                             std::to_string(lineNumber);
    SendToStdOutAndStandardLog(text.c_str(), 1);
    return std::nullopt;
}

int W1T_OutputScript::InitLogFiles(const char* baseName) {
    OpenLogFiles(baseName != nullptr ? baseName : kDefaultScriptBaseName, false);
    return 0;
}

unsigned W1T_OutputScript::StandardLogAndHistoryLog(const char* text) {
    W1T_Output::StdOutAndStandardLog(text, 1);
    return 1;
}

unsigned W1T_OutputScript::StdOutAndStandardLog(const char* text, long newline) {
    if (text == nullptr) return 1;
    W1T_Output::StdOutAndStandardLog(text, newline);
    return 1;
}

unsigned W1T_OutputScript::StdOut(const char* text, long newline) {
    if (text == nullptr) return 1;
    W1T_Output::StdOut(text, newline);
    return 1;
}

// ---- the -c lines ----

W1T_InputLines::W1T_InputLines(const std::vector<std::string>& texts) {
    // Each text's lines: a line feed, a carriage return and line feed, or a
    // lone carriage return ends one.
    for (const std::string& text : texts) {
        std::string line;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\n' || text[at] == '\r') {
                lines.push_back(line);
                line.clear();
                if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            } else {
                line += text[at];
            }
        }
        lines.push_back(line);
    }
}

bool W1T_InputLines::ReadSourceLine() {
    if (next >= lines.size()) {
        lineBuffer[0] = '\0';
        return true;
    }
    const std::string& line = lines[next++];
    // A line holds at most 4095 characters; a NUL ends its text, as in a file.
    const std::size_t length = BoundedLength(line.c_str(), kLineSize - 1);
    std::memcpy(lineBuffer, line.data(), length);
    lineBuffer[length] = '\0';
    return false;
}

// ---- standard input ----

bool W1T_InputStandardScript::ReadSourceLine() {
    lineBuffer[0] = '\0';
    if (ended) return true;
    // Before the read waits, what was written so far is on disk and shown.
    if (!HostInputPending()) {
        FlushLogFiles();
        HostFlushStdout();
    }
    const HostReadResult_e result = HostReadLine(lineBuffer, sizeof lineBuffer);
    if (result != HostRead_Line) {
        ended = true;
        return true;
    }
    const std::size_t length = std::strlen(lineBuffer);
    if (length > 0 && lineBuffer[length - 1] == '\r') lineBuffer[length - 1] = '\0';
    return false;
}

// ---- the sink of a script without logs of its own ----

unsigned W1T_OutputInlineScript::StandardLogAndHistoryLog(const char* text) {
    return caller != nullptr ? caller->StdOutAndStandardLog(text, 1) : 1;
}

unsigned W1T_OutputInlineScript::StdOutAndStandardLog(const char* text, long newline) {
    return caller != nullptr ? caller->StdOutAndStandardLog(text, newline) : 1;
}

unsigned W1T_OutputInlineScript::StdOut(const char* text, long newline) {
    return caller != nullptr ? caller->StdOut(text, newline) : 1;
}

unsigned W1T_OutputInlineScript::FullErrorLog(const char* text, long line) {
    return caller != nullptr ? caller->FullErrorLog(text, line) : 1;
}
