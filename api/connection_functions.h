// The connection and conference commands: joining two groups by an attach,
// bridge or loopback connection (a conference may stand in either group's
// place in these three), changing a group's data flow, taking its
// connections down, and creating, configuring and destroying conferences.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTconn_Attach(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconn_Bridge(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconn_Loopback(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconn_Destroy(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconn_SetDataFlow(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconf_Create(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconf_Destroy(W1T_Shell* shell);
W1T_InstructionPtr MakeCTconf_Configure(W1T_Shell* shell);
