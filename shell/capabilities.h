// The registry of instructions. The program hands the top-level shell its
// command tables (the shell commands, the board-simulator ("resource")
// commands and the API-function commands, each an ordered table of
// factories); W1T_Registry holds them with their names, help texts and the
// index by name, once for the whole process. Each shell has a registry of its
// own, W1T_Capabilities: its own instruction objects, made from the tables
// and bound to that shell, so that the state they keep (the On settings, the
// timers) belongs to that shell. A shell makes each of them when it first
// finds it, so that a nested shell costs little more than its fields.
#pragma once

#include "io/text.h"
#include "shell/instruction.h"
#include "shell/instruction_factory.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class W1T_Shell;
class W1T_Input;
class W1T_Output;

// The program's instructions, in the order of Find's scan and of the help
// listing, and what they hold for the whole run.
struct W1T_CommandTables {
    std::span<const W1T_InstructionFactory> shellCommands;
    std::span<const W1T_InstructionFactory> resourceCommands;
    std::span<const W1T_InstructionFactory> functions;
    // Ends what the commands hold for the whole run (the program's session
    // with the simulator); called when the top-level shell ends. None when
    // they hold nothing.
    void (*endOfRun)() = nullptr;
};

class W1T_Registry {
public:
    static constexpr std::size_t kMaxShellCommands = 32;
    static constexpr std::size_t kMaxResourceCommands = 32;
    static constexpr std::size_t kMaxFunctions = 256;

    enum Section_e { ShellCommands = 0, ResourceCommands = 1, Functions = 2 };
    static constexpr std::size_t kSections = 3;

    // Takes the tables, each held to its section's room (a longer table is
    // cut there), and indexes every name and shortened form.
    explicit W1T_Registry(const W1T_CommandTables& tables);
    ~W1T_Registry();
    W1T_Registry(const W1T_Registry&) = delete;
    W1T_Registry& operator=(const W1T_Registry&) = delete;

    // The entries, numbered in scan order: the shell commands, the resource
    // commands, the functions.
    std::size_t Size() const { return entries.size(); }
    // The number of the entry at the place of a section; none past its end.
    std::optional<std::size_t> EntryAt(Section_e section, std::size_t place) const;
    // The entry that the word names (full name ignoring case, or a shortened
    // form), or none. The first entry of the scan order whose name or
    // shortened form the word is.
    std::optional<std::size_t> Find(const char* word) const;
    const char* Name(std::size_t entry) const;
    const char* Help(std::size_t entry) const;
    W1T_InstructionPtr Make(std::size_t entry, W1T_Shell* shell) const;
    // The entries whose instructions are made with their shell.
    const std::vector<std::size_t>& MadeWithShell() const { return madeWithShell; }
    // The names of every entry, in scan order.
    std::vector<std::string> Names() const;
    // Ends what the commands hold for the run (W1T_CommandTables::endOfRun).
    void EndOfRun() const;

private:
    struct Entry {
        W1T_InstructionFactory factory;
        // An object of the entry bound to no shell, which answers its name and
        // help text; it never runs.
        W1T_InstructionPtr model;
    };

    void AddSection(Section_e section, std::span<const W1T_InstructionFactory> table, std::size_t room,
                    std::size_t prefix);

    std::vector<Entry> entries;
    // Where each section begins among the entries, and where the last ends.
    std::size_t sectionBegin[kSections + 1] = {};
    // Every name and shortened form, lower-cased, to the entry that the scan
    // order finds first for it.
    TextMap<std::size_t> index;
    std::vector<std::size_t> madeWithShell;
    void (*endOfRun)() = nullptr;
};

class W1T_Capabilities {
public:
    // The size of a page of the help listing: a pause comes at the latest
    // when more than rows - 3 lines have been shown since the last one, and
    // where the API family changes once more than threshold have.
    struct PageSize {
        int rows;
        int threshold;
    };
    // Without a window to measure: 24 rows, threshold 15.
    static constexpr PageSize kDefaultPageSize = {24, 15};

    // The shell's objects of the registry's entries, bound to it: those
    // whose state starts with the shell are made now, the others on first use.
    W1T_Capabilities(const W1T_Registry& registry, W1T_Shell* shell);
    virtual ~W1T_Capabilities();
    W1T_Capabilities(const W1T_Capabilities&) = delete;
    W1T_Capabilities& operator=(const W1T_Capabilities&) = delete;

    // This shell's instruction that the word names (W1T_Registry::Find), or none.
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

    // This shell's instruction at the place of a section, or none; for walks
    // over the registry.
    W1T_Instruction* ShellCommand(std::size_t place) const;
    W1T_Instruction* ResourceCommand(std::size_t place) const;
    W1T_Instruction* Function(std::size_t place) const;

private:
    W1T_Instruction* At(W1T_Registry::Section_e section, std::size_t place) const;
    W1T_Instruction* Instruction(std::size_t entry) const;

    const W1T_Registry& registry;
    W1T_Shell* shell;
    // This shell's object of every entry made so far, by the entry's number.
    mutable std::vector<W1T_InstructionPtr> instructions;
};
