// The administration commands: profiles of the configuration manager,
// services of the server, its service providers, the generic administration
// command, the server's run level and its counters.
#pragma once

#include "shell/instruction_factory.h"

// One factory per command, in the order of the family; the command tables
// register them.
W1T_InstructionPtr MakeCTadm_AddProfile(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_UpdateProfile(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_RemoveProfile(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_ImportProfile(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_ExportProfile(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetProfileInfo(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_AddService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_RemoveService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetServiceInfo(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_StartService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_StopService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetSPInfo(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetSPState(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GoInService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GoOutOfService(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_Diagnose(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_DoAdmin(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_SetTargetServerLevel(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetCounterInfo(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetCounterValues(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetServerLevel(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_GetServiceState(W1T_Shell* shell);
W1T_InstructionPtr MakeCTadm_UpdateService(W1T_Shell* shell);
