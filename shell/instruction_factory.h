// What makes an instruction bound to a shell: the entries of the command
// tables that the program hands the shell.
#pragma once

#include <memory>

class W1T_Instruction;
class W1T_Shell;

using W1T_InstructionPtr = std::unique_ptr<W1T_Instruction>;
using W1T_InstructionFactory = W1T_InstructionPtr (*)(W1T_Shell*);

// The factory of an instruction class.
template <typename T>
W1T_InstructionPtr MakeInstruction(W1T_Shell* shell) {
    return std::make_unique<T>(shell);
}
