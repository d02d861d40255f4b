#include "shell/instruction.h"

#include "io/input.h"
#include "io/output.h"
#include "shell/completion.h"
#include "shell/shell.h"

#include <algorithm>
#include <string>

namespace {

constexpr char kQuote = '"';
constexpr char kEscape = '\\';

const char* SkipSeparators(const char* p) {
    while (*p != '\0' && isspaceable(*p)) ++p;
    return p;
}

// Moves past the token that starts at p (no separator there). None when a
// quoted token runs to the end of the line: there is no later token.
const char* SkipToken(const char* p) {
    if (*p == kQuote) {
        ++p;
        while (*p != '\0' && *p != kQuote) p += (*p == kEscape && p[1] != '\0') ? 2 : 1;
        if (*p == '\0') return nullptr;
        return p + 1;
    }
    // A double quote ends an unquoted token and starts the next one.
    while (*p != '\0' && !isspaceable(*p) && *p != kQuote) ++p;
    return p;
}

// Copies the token that starts at p (not at the line's end) into the text
// and moves past it, as SkipToken does. A quoted token keeps its quotes,
// gets its closing one even when the line ended first, and has its escapes
// resolved; a backslash at the very end is dropped.
const char* TakeToken(const char* p, std::string& token) {
    token.clear();
    if (*p == kQuote) {
        token += kQuote;
        for (++p; *p != '\0' && *p != kQuote; ++p) {
            if (*p == kEscape) {
                if (p[1] == '\0') break;
                ++p;
            }
            token += *p;
        }
        token += kQuote;
        return *p == kQuote ? p + 1 : nullptr;
    }
    const char* end = p;
    while (*end != '\0' && !isspaceable(*end) && *end != kQuote) ++end;
    token.append(p, static_cast<std::size_t>(end - p));
    return end;
}

bool ValidIndex(long index) { return index >= 0 && index < static_cast<long>(W1T_Instruction::kMaxTokens); }

}  // namespace

int isspaceable(char c) {
    // The standard white-space class in its plain-ASCII form, so that bytes
    // outside the 7-bit range are never separators, whatever the locale.
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
        case '\f':
        case '\v':
        case '(':
        case ')':
        case ',':
            return 1;
        default:
            return 0;
    }
}

W1T_Instruction::W1T_Instruction(W1T_Shell* shell) : shell(shell) {}

W1T_Instruction::~W1T_Instruction() = default;

W1T_Input* W1T_Instruction::ShellIn() const { return shell != nullptr ? shell->GetInput() : nullptr; }

W1T_Output* W1T_Instruction::ShellOut() const { return shell != nullptr ? shell->GetOutput() : nullptr; }

W1T_VariablesTable* W1T_Instruction::GetVarTab() const { return shell != nullptr ? shell->GetVarTab() : nullptr; }

std::optional<std::string> W1T_Instruction::ParseLine(const char* line, short index) {
    if (line == nullptr) return std::nullopt;
    const char* p = line;
    for (short skipped = 0; skipped < index && *p != '\0'; ++skipped) {
        p = SkipSeparators(p);
        if (*p == '\0') break;
        p = SkipToken(p);
        if (p == nullptr) return std::nullopt;
    }
    p = SkipSeparators(p);
    if (*p == '\0') return std::nullopt;
    std::string token;
    TakeToken(p, token);
    return token;
}

void W1T_Instruction::ReduceAnswer(std::string& answer) {
    std::optional<std::string> first = ParseLine(answer.c_str(), 0);
    // Only separators: the empty text, which the command then judges.
    answer = first ? std::move(*first) : std::string();
}

int W1T_Instruction::TokensIn(const char* line) {
    tokens[0] = std::string(Name());
    // One walk over the line, token by token, by the rules of ParseLine: the
    // token at each index is the one ParseLine gives for that index.
    int highest = 0;
    const char* p = line != nullptr ? SkipToken(SkipSeparators(line)) : nullptr;  // past the command word
    for (std::size_t index = 1; index < kMaxTokens; ++index) {
        if (p != nullptr) p = SkipSeparators(p);
        if (p == nullptr || *p == '\0') {
            tokens[index].reset();
            continue;
        }
        p = TakeToken(p, tokens[index].emplace());
        highest = static_cast<int>(index);
    }
    tokensPending = 1;
    return highest;
}

const char* W1T_Instruction::GetToken(long index) const {
    if (!ValidIndex(index)) return nullptr;
    const auto& token = tokens[static_cast<std::size_t>(index)];
    return token ? token->c_str() : nullptr;
}

int W1T_Instruction::SetToken(long index, std::optional<std::string> text) {
    if (!ValidIndex(index)) return 0;
    tokens[static_cast<std::size_t>(index)] = std::move(text);
    tokensPending = 1;
    return 1;
}

int W1T_Instruction::SetToken(long index, const char* text) {
    return text != nullptr ? SetToken(index, std::optional<std::string>(text)) : SetToken(index, std::nullopt);
}

std::vector<W1T_ArgumentPrompt> W1T_Instruction::DescribeArguments() {
    std::vector<W1T_ArgumentPrompt> arguments;
    TokensIn(nullptr);
    ResetCanExecute(Exec_NoRun);
    // Abandoned from the start: every binder and prompt then only notes
    // itself, CanExecute answers 0 and nothing is echoed.
    Abandon();
    described = &arguments;
    RunBody();
    described = nullptr;
    WipeTokens();
    tokensPending = 0;
    return arguments;
}

int W1T_Instruction::Prompt(const char* message, long index, W1T_ArgumentKind_e kind) {
    if (described != nullptr) {
        const bool noted = std::any_of(described->begin(), described->end(),
                                       [index](const W1T_ArgumentPrompt& argument) { return argument.position == index; });
        if (!noted) described->push_back(W1T_ArgumentPrompt{index, message != nullptr ? message : "", kind});
        return 0;
    }
    const std::string label = "( Arg" + std::to_string(index) + " ) ";
    W1T_Input* input = ShellIn();
    std::optional<std::string> answer;
    if (input != nullptr) {
        // Tab at the prompt completes what this argument takes.
        const W1T_CompletionPromptScope completing(kind);
        answer = input->PromptForItem(Name(), label.c_str(), message != nullptr ? message : "");
    }
    if (answer) {
        ReduceAnswer(*answer);
    } else {
        argumentState = -1;
    }
    SetToken(index, std::move(answer));
    return 0;
}

const char* W1T_Instruction::RequireToken(long index, const char* message, W1T_ArgumentKind_e kind) {
    if (!ValidIndex(index)) return nullptr;
    if (Describing()) {
        Prompt(message, index, kind);
        return nullptr;
    }
    while (GetToken(index) == nullptr && argumentState != -1) Prompt(message, index, kind);
    return GetToken(index);
}

int W1T_Instruction::CanExecute() {
    ++canExecuteCount;
    if (argumentState == -1) return 0;  // an abandoned command is neither logged nor recorded
    TokensOut(' ', ' ', ' ');
    return executionMode == Exec_Run ? 1 : 0;
}

void W1T_Instruction::ResetCanExecute(Exec_e mode) {
    argumentState = 1;
    executionMode = mode;
    canExecuteCount = 0;
}

int W1T_Instruction::WasCanExecuteCalled() {
    if (canExecuteCount == 0) {
        const std::string text =
            std::string("VX-SHELL internal error. Instruction '") + Name() + "' didn't call CanExecute()\n";
        if (W1T_Output* output = ShellOut()) output->FullErrorLog(text.c_str(), 0);
    }
    return canExecuteCount;
}

int W1T_Instruction::TokensOut(char open, char separator, char close) {
    if (tokensPending == 0 || argumentState == -1) return 0;
    std::string& text = echo;
    text.clear();
    if (tokens[0]) text += *tokens[0];
    text += open;
    std::size_t index = 1;
    for (; index < kMaxTokens && tokens[index]; ++index) {
        if (index > 1) text += separator;
        text += *tokens[index];
    }
    text += close;
    // An echo is one line of the standard log, the history and a loop body.
    if (text.size() > kMaxEchoLength) text.resize(kMaxEchoLength);
    if (W1T_Output* output = ShellOut()) output->StandardLogAndHistoryLog(text.c_str());
    tokensPending = 0;
    return static_cast<int>(index);
}

void W1T_Instruction::WipeTokens() {
    for (auto& token : tokens) token.reset();
}

W1T_EndResult_e W1T_Command::Execute(char* line, Exec_e mode) {
    TokensIn(line);
    ResetCanExecute(mode);
    const W1T_EndResult_e result = ExecuteCommand();
    WasCanExecuteCalled();
    TokensOut(' ', ' ', ' ');
    WipeTokens();
    return result;
}
