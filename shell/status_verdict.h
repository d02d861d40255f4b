// What turns the status of an API-function command into the command's end
// result. The framework asks it of the instruction named "On" in the
// command's own shell, so that each shell's On settings judge its commands.
#pragma once

#include "shell/end_result.h"

class W1T_StatusVerdict {
public:
    virtual ~W1T_StatusVerdict() = default;
    // The action chosen for the status; reports a quit.
    virtual W1T_EndResult_e Action(unsigned long status) = 0;
};
