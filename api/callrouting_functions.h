// The call-routing commands: outbound and consultation calls from the SCR,
// requesting a group, answering, dropping and transferring a call, and
// messages to the SCR.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTscr_MakeCall(W1T_Shell* shell);
W1T_InstructionPtr MakeCTscr_RequestGroup(W1T_Shell* shell);
W1T_InstructionPtr MakeCTscr_AnswerCall(W1T_Shell* shell);
W1T_InstructionPtr MakeCTscr_DropCall(W1T_Shell* shell);
W1T_InstructionPtr MakeCTscr_MakeConsultationCall(W1T_Shell* shell);
W1T_InstructionPtr MakeCTscr_SendMessage(W1T_Shell* shell);
W1T_InstructionPtr MakeCTscr_TransferCall(W1T_Shell* shell);
