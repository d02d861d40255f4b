#include "shell/completion.h"

#include "io/text.h"
#include "platform/host/host_files.h"
#include "shell/capabilities.h"
#include "shell/shell.h"
#include "shell/variables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kQuote = '"';
constexpr char kEscape = '\\';
constexpr char kVariableMark = '%';
constexpr char kFolderMark = '/';
constexpr char kHiddenMark = '.';
constexpr const char* kScriptExtension = ".sim";
// What follows a word completed at the end of the line.
constexpr const char* kAfterWord = " ";

// The kind of the argument prompt that waits now, if one does.
std::optional<W1T_ArgumentKind_e> promptKind;

// Whether the cursor stands inside a double-quoted string.
bool InsideQuotes(const std::string& line, std::size_t cursor) {
    bool inside = false;
    for (std::size_t at = 0; at < cursor; ++at) {
        if (inside && line[at] == kEscape) {
            ++at;
        } else if (line[at] == kQuote) {
            inside = !inside;
        }
    }
    return inside;
}

bool IsSeparator(char c) { return isspaceable(c) != 0; }

// Where the word that ends at the cursor begins.
std::size_t WordStart(const std::string& line, std::size_t cursor) {
    std::size_t start = cursor;
    while (start > 0 && !IsSeparator(line[start - 1]) && line[start - 1] != kQuote) --start;
    return start;
}

// How many leading characters every name shares with the first, ignoring case.
std::size_t SharedLength(const std::vector<std::string>& names) {
    const std::string& first = names.front();
    std::size_t length = first.size();
    for (const std::string& name : names) {
        std::size_t same = 0;
        while (same < length && same < name.size() && FoldCase(name[same]) == FoldCase(first[same])) ++same;
        length = same;
    }
    return length;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) { return ToLower(a) < ToLower(b); }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

LineCompletion CompleteAmong(const std::string& line, std::size_t cursor, std::size_t start,
                             const std::vector<std::string>& names) {
    cursor = std::min(cursor, line.size());
    start = std::min(start, cursor);
    const std::string word = line.substr(start, cursor - start);
    LineCompletion completion{start, word, {}};
    std::vector<std::string> fits;
    for (const std::string& name : names) {
        if (StartsWithIgnoringCase(name.c_str(), word.c_str())) fits.push_back(name);
    }
    if (fits.empty()) return completion;
    if (fits.size() == 1) {
        // A folder is completed into, not past.
        const bool folder = !fits.front().empty() && fits.front().back() == kFolderMark;
        completion.text = fits.front() + (cursor == line.size() && !folder ? kAfterWord : "");
        return completion;
    }
    const std::size_t shared = SharedLength(fits);
    if (shared > word.size()) {
        completion.text = fits.front().substr(0, shared);
        return completion;
    }
    std::stable_sort(fits.begin(), fits.end(), LessIgnoringCase);
    completion.choices = std::move(fits);
    return completion;
}

LineCompletion CompleteWord(const std::string& line, std::size_t cursor, const std::vector<std::string>& commandNames,
                            const std::vector<std::string>& variableNames) {
    cursor = std::min(cursor, line.size());
    const std::size_t start = WordStart(line, cursor);
    const std::string word = line.substr(start, cursor - start);
    if (InsideQuotes(line, cursor)) return LineCompletion{start, word, {}};
    const bool firstWord = std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(start), IsSeparator);
    if (firstWord) return CompleteAmong(line, cursor, start, commandNames);
    if (!word.empty() && word.front() == kVariableMark) return CompleteAmong(line, cursor, start, variableNames);
    return LineCompletion{start, word, {}};
}

W1T_CompletionPromptScope::W1T_CompletionPromptScope(W1T_ArgumentKind_e kind) : previous(promptKind) {
    promptKind = kind;
}

W1T_CompletionPromptScope::~W1T_CompletionPromptScope() { promptKind = previous; }

std::optional<W1T_ArgumentKind_e> W1T_CompletionPromptScope::Current() { return promptKind; }

std::vector<std::string> FileNamesFor(const std::string& word, W1T_ArgumentKind_e kind) {
    const std::size_t slash = word.rfind(kFolderMark);
    const std::string folder = slash == std::string::npos ? std::string() : word.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? word : word.substr(slash + 1);
    std::vector<std::string> names;
    for (const HostFolderEntry& entry : HostListFolder(folder.empty() ? "." : folder, kMaxFolderEntries)) {
        if (entry.name.front() == kHiddenMark && (last.empty() || last.front() != kHiddenMark)) continue;
        if (entry.folder) {
            names.push_back(folder + entry.name + kFolderMark);
        } else if (kind != Arg_ScriptName) {
            names.push_back(folder + entry.name);
        } else if (EndsWith(entry.name, kScriptExtension) && entry.name.size() > std::strlen(kScriptExtension)) {
            names.push_back(folder + entry.name.substr(0, entry.name.size() - std::strlen(kScriptExtension)));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

W1T_Completer::W1T_Completer(W1T_Shell* shell, W1T_CompletionWords words) : shell(shell), words(std::move(words)) {
    if (shell != nullptr) commandNames = shell->Registry().Names();
}

std::vector<std::string> W1T_Completer::VariableNames() const {
    std::vector<std::string> names;
    const W1T_VariablesTable* table = shell != nullptr ? shell->GetVarTab() : nullptr;
    if (table == nullptr) return names;
    for (const W1T_Variable* variable = table->NextVariable(nullptr); variable != nullptr;
         variable = table->NextVariable(variable)) {
        names.emplace_back(variable->GetName());
    }
    return names;
}

W1T_ArgumentKind_e W1T_Completer::KindAt(const std::string& line, std::size_t start) const {
    if (shell == nullptr) return Arg_Any;
    const std::string before = line.substr(0, std::min(start, line.size()));
    const std::optional<std::string> command = W1T_Instruction::ParseLine(before.c_str(), 0);
    const auto entry = command ? shell->Registry().Find(command->c_str()) : std::nullopt;
    if (!entry) return Arg_Any;
    // The position is the number of tokens before the word, the command's
    // own counted as 0.
    long position = 0;
    while (position < static_cast<long>(W1T_Instruction::kMaxTokens) &&
           W1T_Instruction::ParseLine(before.c_str(), static_cast<short>(position))) {
        ++position;
    }
    const W1T_InstructionPtr described = shell->Registry().Make(*entry, shell);
    for (const W1T_ArgumentPrompt& argument : described->DescribeArguments()) {
        if (argument.position == position) return argument.kind;
    }
    return Arg_Any;
}

std::vector<std::string> W1T_Completer::NamesOf(W1T_ArgumentKind_e kind, const std::string& word) const {
    switch (kind) {
        case Arg_Variable:
            return VariableNames();
        case Arg_ScriptName:
        case Arg_FileName:
            return FileNamesFor(word, kind);
        case Arg_Any:
            // A word of no kind given is most often a symbol.
            return words ? words(Arg_Symbol) : std::vector<std::string>();
        default:
            return words ? words(kind) : std::vector<std::string>();
    }
}

LineCompletion W1T_Completer::Complete(const std::string& line, std::size_t cursor) const {
    cursor = std::min(cursor, line.size());
    const std::size_t start = WordStart(line, cursor);
    const std::string word = line.substr(start, cursor - start);
    if (InsideQuotes(line, cursor)) return LineCompletion{start, word, {}};
    if (!word.empty() && word.front() == kVariableMark) return CompleteAmong(line, cursor, start, VariableNames());

    // At an argument prompt the answer is that argument; at the shell's
    // prompt the first word is the command, the others its arguments.
    W1T_ArgumentKind_e kind = Arg_Any;
    if (const std::optional<W1T_ArgumentKind_e> prompted = W1T_CompletionPromptScope::Current()) {
        kind = *prompted;
    } else if (std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(start), IsSeparator)) {
        return CompleteAmong(line, cursor, start, commandNames);
    } else {
        kind = KindAt(line, start);
    }
    return CompleteAmong(line, cursor, start, NamesOf(kind, word));
}
