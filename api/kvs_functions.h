// The key-value-set commands: one per function of the key-value-set library.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTkvs_Clear(W1T_Shell* shell);
// Takes the destination set before the source.
W1T_InstructionPtr MakeCTkvs_Copy(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_Create(W1T_Shell* shell);
// Also removes the handle's variable, so a script cannot name it again without a new create.
W1T_InstructionPtr MakeCTkvs_Destroy(W1T_Shell* shell);
// Advances the key variable it is given; repeat with the same one to walk the set.
W1T_InstructionPtr MakeCTkvs_GetNextKey(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetType(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_NumElements(W1T_Shell* shell);
// Removes at most one key per run, whatever count is entered.
W1T_InstructionPtr MakeCTkvs_Remove(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetBool(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetError(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetFloat(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetFRange(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetInt(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetIRange(W1T_Shell* shell);
// Leaves a usable set in the variable even when the lookup fails, so scripts should judge by the
// status and not by the handle.
W1T_InstructionPtr MakeCTkvs_GetKVSet(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetObject(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetStatus(W1T_Shell* shell);
// May shorten the text to fit the variable, without a change of status.
W1T_InstructionPtr MakeCTkvs_GetString(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetSymbol(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_GetUInt(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutBool(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutError(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutFloat(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutFRange(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutInt(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutIRange(W1T_Shell* shell);
// Takes the outer set first, the set to store third.
W1T_InstructionPtr MakeCTkvs_PutKVSet(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutObject(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutStatus(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutString(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutSymbol(W1T_Shell* shell);
W1T_InstructionPtr MakeCTkvs_PutUInt(W1T_Shell* shell);
