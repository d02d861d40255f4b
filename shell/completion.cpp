/*
 * Works out what replaces the word before the cursor when the user asks for completion.
 * CompleteWord finds where the word starts, picks one name list by the word's place in the line,
 * keeps the names that begin with it, and answers with a full name, a longer shared beginning or a
 * list of choices. W1T_Completer supplies the lists: command names are copied once at
 * construction, variable names gathered anew for each call.
 */
#include "shell/completion.h"

#include "io/text.h"
#include "shell/capabilities.h"
#include "shell/shell.h"
#include "shell/variables.h"

#include <algorithm>

namespace {

constexpr char kQuote = '"';
constexpr char kEscape = '\\';
constexpr char kVariableMark = '%';
// What follows a word completed at the end of the line.
constexpr const char* kAfterWord = " ";

// Whether the cursor stands inside a double-quoted string.
bool InsideQuotes(const std::string& line, std::size_t cursor) {
    bool inside = false;
    for (std::size_t at = 0; at < cursor; ++at) {
        // Outside quotes a backslash is an ordinary character; inside, it hides the next one, so
        // after "a\" the string is still open.
        if (inside && line[at] == kEscape) {
            ++at;
        } else if (line[at] == kQuote) {
            inside = !inside;
        }
    }
    return inside;
}

bool IsSeparator(char c) { return isspaceable(c) != 0; }

// How many leading characters every name shares with the first, ignoring case.
std::size_t SharedLength(const std::vector<std::string>& names) {
    // The list must not be empty. The length only shrinks: WaitCmd, waitFor, Write give 7, 4, 1.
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

}  // namespace

LineCompletion CompleteWord(const std::string& line, std::size_t cursor, const std::vector<std::string>& commandNames,
                            const std::vector<std::string>& variableNames) {
    cursor = std::min(cursor, line.size());
    std::size_t start = cursor;
    while (start > 0 && !IsSeparator(line[start - 1]) && line[start - 1] != kQuote) --start;
    const std::string word = line.substr(start, cursor - start);
    // Until a name fits, the answer puts the word back unchanged with no choices; the early
    // returns rely on this.
    LineCompletion completion{start, word, {}};
    if (InsideQuotes(line, cursor)) return completion;

    // With nothing before the word the test holds too, so a word at column 0 is a command word.
    const bool firstWord = std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(start), IsSeparator);
    const std::vector<std::string>* names = nullptr;
    if (firstWord) {
        names = &commandNames;
    } else if (!word.empty() && word.front() == kVariableMark) {
        names = &variableNames;
    } else {
        return completion;
    }

    std::vector<std::string> fits;
    for (const std::string& name : *names) {
        if (StartsWithIgnoringCase(name.c_str(), word.c_str())) fits.push_back(name);
    }
    if (fits.empty()) return completion;
    if (fits.size() == 1) {
        completion.text = fits.front() + (cursor == line.size() ? kAfterWord : "");
        return completion;
    }
    const std::size_t shared = SharedLength(fits);
    // Every fit begins with the word, so an equal length means no progress. For "wa", WaitCmd and
    // waitFor give "Wait", spelled as in the first fit.
    if (shared > word.size()) {
        completion.text = fits.front().substr(0, shared);
        return completion;
    }
    std::stable_sort(fits.begin(), fits.end(), LessIgnoringCase);
    completion.choices = std::move(fits);
    return completion;
}

W1T_Completer::W1T_Completer(W1T_Shell* shell) : shell(shell) {
    if (shell != nullptr) commandNames = shell->Registry().Names();
}

std::vector<std::string> W1T_Completer::VariableNames() const {
    std::vector<std::string> names;
    const W1T_VariablesTable* table = shell != nullptr ? shell->GetVarTab() : nullptr;
    if (table == nullptr) return names;
    // Null starts the walk, and a null result ends it.
    for (const W1T_Variable* variable = table->NextVariable(nullptr); variable != nullptr;
         variable = table->NextVariable(variable)) {
        names.emplace_back(variable->GetName());
    }
    return names;
}

LineCompletion W1T_Completer::Complete(const std::string& line, std::size_t cursor) const {
    return CompleteWord(line, cursor, commandNames, VariableNames());
}
