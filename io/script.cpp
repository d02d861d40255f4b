#include "io/script.h"

#include "io/limits.h"
#include "io/log.h"
#include "io/text.h"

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

W1T_InputScript::W1T_InputScript(const char* name) {
    if (name == nullptr || BoundedLength(name, kMaxFileNameLength + 1) > kMaxFileNameLength) return;
    fileName = name;
    if (fileName.find('.') == std::string::npos) fileName += kScriptExtension;
    script.reset(std::fopen(fileName.c_str(), "rb"));
}

W1T_InputScript::~W1T_InputScript() = default;

bool W1T_InputScript::ReadFileLine() {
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
    if (!script) return nullptr;
    bool atEnd = ReadFileLine();
    if (atEnd && lineBuffer[0] == '\0') return nullptr;
    ++lineNumber;
    while (IsBlank(lineBuffer) && !atEnd) {
        atEnd = ReadFileLine();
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
