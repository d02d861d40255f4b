// A shell's registry of instructions: the shell commands, the board-simulator
// (resource) commands and the API-function commands, in registration order.
#pragma once

#include "io/text.h"
#include "shell/instruction.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class W1T_Shell;
class W1T_Input;
class W1T_Output;

class W1T_Capabilities {
public:
    static constexpr std::size_t kMaxShellCommands = 32;
    static constexpr std::size_t kMaxResourceCommands = 32;
    static constexpr std::size_t kMaxFunctions = 256;
    // How many instructions each section holds once complete.
    static constexpr std::size_t kShellCommandCount = 17;
    static constexpr std::size_t kResourceCommandCount = 13;
    static constexpr std::size_t kFunctionCount = 130;

    // The size of a page of the help listing: a pause comes at the latest
    // when more than rows - 3 lines have been shown since the last one, and
    // where the API family changes once more than threshold have.
    struct PageSize {
        int rows;
        int threshold;
    };
    // Without a window to measure: 24 rows, threshold 15.
    static constexpr PageSize kDefaultPageSize = {24, 15};

    W1T_Capabilities();
    virtual ~W1T_Capabilities();
    W1T_Capabilities(const W1T_Capabilities&) = delete;
    W1T_Capabilities& operator=(const W1T_Capabilities&) = delete;

    // Builds one object of every registered instruction, bound to the shell.
    // Returns the number of functions stored.
    unsigned Init(W1T_Shell* shell);
    // The instruction that the word names (full name ignoring case, or a
    // shortened form), or none. The first instruction of the scan order
    // (shell commands, resource commands, functions, each in registration
    // order) whose name or shortened form the word is.
    W1T_Instruction* Find(const char* word) const;
    // Lists every instruction with its help text through the sink, pausing
    // page by page of the console window. Answers 0 when the tester stopped
    // the listing at a pause, else the number of functions listed. The input
    // and the name are accepted and not consulted: the listing is complete.
    int Help(W1T_Input* input, W1T_Output* output, const char* name) const;
    // The same with a given page size.
    int Help(W1T_Input* input, W1T_Output* output, const char* name, PageSize page) const;

    // The page size for a window of that many visible rows (0: not a
    // terminal, the default size).
    static PageSize PageSizeFor(int windowRows);
    // The listing line of a command: its name and synopsis, padded to 24
    // characters, then its help from the first "-" on.
    static std::string CommandHelpLine(const char* name, const char* help);
    // The listing line of a function: "  %-24s - %s".
    static std::string FunctionHelpLine(const char* name, const char* help);
    // Whether the listing pauses after an entry when a next entry follows.
    static bool PageBreakDue(const char* name, const char* nextName, int lineCount, PageSize page);

    // The instruction at the place of a section, or none; for walks over
    // the registry.
    W1T_Instruction* ShellCommand(std::size_t place) const;
    W1T_Instruction* ResourceCommand(std::size_t place) const;
    W1T_Instruction* Function(std::size_t place) const;

private:
    template <std::size_t N>
    using Section = std::array<std::unique_ptr<W1T_Instruction>, N>;

    // Enters the section's names and shortened forms into the index; a
    // name longer than the prefix is also found without it.
    template <std::size_t N>
    void AddToIndex(const Section<N>& section, std::size_t prefix);

    Section<kMaxShellCommands> shellCommands;
    Section<kMaxResourceCommands> resourceCommands;
    Section<kMaxFunctions> functions;
    // Every name and shortened form, lower-cased, to the instruction that
    // the scan order finds first for it.
    TextMap<W1T_Instruction*> index;
};
