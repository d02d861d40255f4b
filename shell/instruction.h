// The base of every shell command and API-function command: an object bound
// to one shell, found by its name, executed with a whole input line.
#pragma once

#include "shell/end_result.h"

class W1T_Shell;

class W1T_Instruction {
public:
    explicit W1T_Instruction(W1T_Shell* shell) : shell(shell) {}
    virtual ~W1T_Instruction() = default;
    W1T_Instruction(const W1T_Instruction&) = delete;
    W1T_Instruction& operator=(const W1T_Instruction&) = delete;

    // The one-line help text.
    virtual const char* Help() = 0;
    // The canonical name, by which the instruction is found and echoed.
    virtual const char* Name() = 0;
    virtual W1T_EndResult_e Execute(char* line, Exec_e mode) = 0;

protected:
    W1T_Shell* Shell() const { return shell; }

private:
    W1T_Shell* shell;
};
