// The resource commands: the player, the recorder, fax, the signal generator
// and the signal detector of a group.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTplyr_Play(W1T_Shell* shell);
W1T_InstructionPtr MakeCTplyr_AdjustSpeed(W1T_Shell* shell);
W1T_InstructionPtr MakeCTplyr_AdjustVolume(W1T_Shell* shell);
W1T_InstructionPtr MakeCTrcdr_Record(W1T_Shell* shell);
W1T_InstructionPtr MakeCTfaxrv_Receive(W1T_Shell* shell);
W1T_InstructionPtr MakeCTfaxsd_Send(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsd_FlushBuffer(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsd_RetrieveSignals(W1T_Shell* shell);
W1T_InstructionPtr MakeCTsg_SendSignals(W1T_Shell* shell);
