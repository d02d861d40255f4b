// Tab completion at the console. The word before the cursor is completed
// from what its place takes: the command word from the names of every
// registered instruction; a "%" word from the variables of the table; an
// argument from the words of its kind, as the command's own body says
// (W1T_Instruction::DescribeArguments): symbol names from the loaded table,
// channels of the board, SYNC and ASYNC, continue and quit, the resource,
// state and mode words of the simulator commands, script names after Run
// (files ending in .sim, shown without it, and folders), file names after
// Write. At an argument prompt the whole answer is that argument. Letter
// case is ignored in the match; a completed word takes the name's own
// spelling.
#pragma once

#include "platform/host/line_editor.h"
#include "shell/instruction.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class W1T_Shell;

// The completion of the word that ends at the cursor, from the given names.
// The word runs back from the cursor to a separator (blank, "(", ")", ",")
// or a double quote; inside a quoted string nothing is completed. The first
// word of the line is completed from the command names, a later word that
// begins with "%" from the variable names, any other from none.
//   - One name fits: the word becomes it, followed by a blank when the
//     cursor is at the end of the line (not after a folder's "/").
//   - Several fit: the word is lengthened to what they all begin with; when
//     it cannot be, they are given as the choices, sorted ignoring case.
//   - None fits: the word stays as it is.
LineCompletion CompleteWord(const std::string& line, std::size_t cursor, const std::vector<std::string>& commandNames,
                            const std::vector<std::string>& variableNames);

// The same for a word that the caller has found to run from start to the
// cursor, completed from the names.
LineCompletion CompleteAmong(const std::string& line, std::size_t cursor, std::size_t start,
                             const std::vector<std::string>& names);

// The words that complete an argument of a kind (symbols, channels, modes,
// actions, resource words ...), as the layers that read them give them.
// Files and variables the completer finds itself.
using W1T_CompletionWords = std::function<std::vector<std::string>(W1T_ArgumentKind_e kind)>;

// While an argument prompt waits, what the argument takes: a Tab then
// completes the answer as that argument. The scopes nest.
class W1T_CompletionPromptScope {
public:
    explicit W1T_CompletionPromptScope(W1T_ArgumentKind_e kind);
    ~W1T_CompletionPromptScope();
    W1T_CompletionPromptScope(const W1T_CompletionPromptScope&) = delete;
    W1T_CompletionPromptScope& operator=(const W1T_CompletionPromptScope&) = delete;

    // The kind of the prompt that waits, or none at the shell's prompt.
    static std::optional<W1T_ArgumentKind_e> Current();

private:
    std::optional<W1T_ArgumentKind_e> previous;
};

// The script files and folders (kinds Arg_ScriptName) or all files and
// folders (Arg_FileName) in the folder that the word names up to its last
// "/" (the working folder without one): each as the word's folder part and
// the entry's name, a script without its ".sim", a folder with a "/".
// Entries beginning with "." only when the word's last part does. At most
// kMaxFolderEntries entries of a folder are looked at.
inline constexpr std::size_t kMaxFolderEntries = 4096;
std::vector<std::string> FileNamesFor(const std::string& word, W1T_ArgumentKind_e kind);

// The completion over a shell: the names of every instruction its registry
// holds (shell commands, resource commands, functions, in registration
// order), the variables of its table as they are at the time of each
// completion, and the words of each kind from the source given.
class W1T_Completer {
public:
    explicit W1T_Completer(W1T_Shell* shell, W1T_CompletionWords words = {});

    LineCompletion Complete(const std::string& line, std::size_t cursor) const;
    const std::vector<std::string>& CommandNames() const { return commandNames; }
    // The names of the table's variables, in slot order.
    std::vector<std::string> VariableNames() const;
    // What the argument of the line's command at the position takes, as the
    // command's body says; Arg_Any when it says nothing of it.
    W1T_ArgumentKind_e KindAt(const std::string& line, std::size_t start) const;

private:
    // The names that complete a word of the kind.
    std::vector<std::string> NamesOf(W1T_ArgumentKind_e kind, const std::string& word) const;

    W1T_Shell* shell;
    W1T_CompletionWords words;
    std::vector<std::string> commandNames;
};
