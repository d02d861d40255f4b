// Tab completion at the console: of the command word, by the canonical names
// of every registered instruction, and of "%variable" names in argument
// position, by the variables of the table. Letter case is ignored in the
// match; a completed word takes the name's own spelling.
#pragma once

#include "platform/host/line_editor.h"

#include <cstddef>
#include <string>
#include <vector>

class W1T_Shell;

// The completion of the word that ends at the cursor, from the given names.
// The word runs back from the cursor to a separator (blank, "(", ")", ",")
// or a double quote; inside a quoted string nothing is completed. The first
// word of the line is completed from the command names, a later word that
// begins with "%" from the variable names, any other from none.
//   - One name fits: the word becomes it, followed by a blank when the
//     cursor is at the end of the line.
//   - Several fit: the word is lengthened to what they all begin with; when
//     it cannot be, they are given as the choices, sorted ignoring case.
//   - None fits: the word stays as it is.
LineCompletion CompleteWord(const std::string& line, std::size_t cursor, const std::vector<std::string>& commandNames,
                            const std::vector<std::string>& variableNames);

// The completion over a shell: the names of every instruction its registry
// holds (shell commands, resource commands, functions, in registration
// order), and the variables of its table as they are at the time of each
// completion.
class W1T_Completer {
public:
    explicit W1T_Completer(W1T_Shell* shell);

    LineCompletion Complete(const std::string& line, std::size_t cursor) const;
    const std::vector<std::string>& CommandNames() const { return commandNames; }
    // The names of the table's variables, in slot order.
    std::vector<std::string> VariableNames() const;

private:
    W1T_Shell* shell;
    std::vector<std::string> commandNames;
};
