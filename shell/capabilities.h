// A shell's registry of instructions: the shell commands, the board-simulator
// (resource) commands and the API-function commands, in registration order.
#pragma once

#include "shell/instruction.h"

#include <array>
#include <cstddef>
#include <memory>

class W1T_Shell;

class W1T_Capabilities {
public:
    static constexpr std::size_t kMaxShellCommands = 32;
    static constexpr std::size_t kMaxResourceCommands = 32;
    static constexpr std::size_t kMaxFunctions = 256;

    W1T_Capabilities();
    virtual ~W1T_Capabilities();
    W1T_Capabilities(const W1T_Capabilities&) = delete;
    W1T_Capabilities& operator=(const W1T_Capabilities&) = delete;

    // Builds one object of every registered instruction, bound to the shell.
    // Returns the number of functions stored.
    unsigned Init(W1T_Shell* shell);
    // The instruction that the word names (full name ignoring case, or a
    // shortened form), or none.
    W1T_Instruction* Find(const char* word) const;

private:
    template <std::size_t N>
    using Section = std::array<std::unique_ptr<W1T_Instruction>, N>;

    Section<kMaxShellCommands> shellCommands;
    Section<kMaxResourceCommands> resourceCommands;
    Section<kMaxFunctions> functions;
};
