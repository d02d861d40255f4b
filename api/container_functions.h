// The container commands: create, copy, rename and destroy containers, list
// their objects, set and get their parameters, and open, position, read,
// write and close a data object.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTcont_Create(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_Destroy(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_GetObjectList(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_Seek(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_SetParameters(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_GetParameters(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_OpenObject(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_CloseObject(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_Rename(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_ReadContents(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_WriteContents(W1T_Shell* shell);
W1T_InstructionPtr MakeCTcont_Copy(W1T_Shell* shell);
