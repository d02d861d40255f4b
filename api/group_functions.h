// The group commands: create, configure, query and destroy groups, their
// run-time controls and parameters, stopping them, and passing them between
// sessions.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTgrp_Configure(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_Create(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_Destroy(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_GetGroupInfo(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_GetParameters(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_GetParameterNames(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_GetParameterRange(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_GetRTC(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_PutGroupInfo(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_Retrieve(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_Return(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_HandOff(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_SetParameters(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_SetRTC(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_Stop(W1T_Shell* shell);
W1T_InstructionPtr MakeCTgrp_WaitGroup(W1T_Shell* shell);
