// The client start-up commands, the transaction-record command and the
// session commands.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCT_Initialize(W1T_Shell* shell);
W1T_InstructionPtr MakeCT_Shutdown(W1T_Shell* shell);
W1T_InstructionPtr MakeCTtran_Initialize(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_Create(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_Destroy(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_GetParameters(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_PutEvent(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_SetParameters(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_Stop(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_WaitEvent(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_RegisterService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_UnregisterService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_FindService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_ReleaseService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTses_SendMessage(W1T_Shell* shell);
