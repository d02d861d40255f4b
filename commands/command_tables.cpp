/*
 * Gathers the factories for the program's instructions into three compile-time arrays and hands
 * them out in two forms, as a bundle of tables and as a registry built from that bundle. The
 * arrays hold function pointers, so listing an instruction here creates no instruction object.
 * Compile-time checks tie the array lengths to the counts in the header and to the registry's
 * section limits, so a mismatch stops the build. The bundle also carries the simulator's shutdown
 * function. The registry takes its contents from the same bundle, so both forms describe the same
 * instructions in the same order.
 */
#include "commands/command_tables.h"

#include "api/admin_functions.h"
#include "api/callrouting_functions.h"
#include "api/connection_functions.h"
#include "api/container_functions.h"
#include "api/group_functions.h"
#include "api/kvs_functions.h"
#include "api/resource_functions.h"
#include "api/session_functions.h"
#include "api/symbol_functions.h"
#include "commands/flow_commands.h"
#include "commands/utility_commands.h"
#include "simulator/commands.h"
#include "simulator/simtarn.h"

#include <array>
#include <memory>

namespace {

// The shell commands, in the order of Find's scan and of the help listing.
constexpr auto kShellCommandTable = std::to_array<W1T_InstructionFactory>({
    &MakeInstruction<W1T_CheckCmd>,           // Assert
    &MakeInstruction<W1T_AssignCmd>,          // Assign
    &MakeInstruction<W1T_DelayCmd>,           // Delay
    &MakeInstruction<W1T_ExitCmd>,            // Exit
    &MakeInstruction<W1T_ForCmd>,             // For
    &MakeInstruction<W1T_HelpCmd>,            // Help
    &MakeInstruction<W1T_HistoryCmd>,         // History
    &MakeInstruction<W1T_NextCmd>,            // Next
    &MakeInstruction<W1T_OnCmd>,              // On
    &MakeInstruction<W1T_QuitCmd>,            // Quit
    &MakeInstruction<W1T_RemCmd>,             // Rem
    &MakeInstruction<W1T_RunCmd>,             // Run
    &MakeInstruction<W1T_SetLoggingModeCmd>,  // SetLogging
    &MakeInstruction<W1T_TimerCmd>,           // Timer
    &MakeInstruction<W1T_VersionsCmd>,        // Versions
    &MakeInstruction<W1T_ViewCmd>,            // View
    &MakeInstruction<W1T_WriteCmd>,           // Write
});
// The array takes its length from the initializer list, so this compares the entries really
// written with the count the header publishes. Adding an eighteenth command without raising
// kShellCommandCount from 17 stops the build here. The check sees only the length, not the order
// or which factories are listed.
static_assert(kShellCommandTable.size() == kShellCommandCount, "every shell command is registered once");

// The board-simulator commands, in listing order.
constexpr auto kResourceCommandTable = std::to_array<W1T_InstructionFactory>({
    &MakeInstruction<W1T_BufferSignals>,          // BufferSignals
    &MakeInstruction<W1T_FailCmd>,                // Fail
    &MakeInstruction<W1T_FlushBufferCmd>,         // FlushBuffer
    &MakeInstruction<W1T_GenerateDisconnectCmd>,  // GenerateDisconnect
    &MakeInstruction<W1T_GenerateInboundCmd>,     // GenerateInbound
    &MakeInstruction<W1T_GetState>,               // GetState
    &MakeInstruction<W1T_SucceedCmd>,             // Succeed
    &MakeInstruction<W1T_TriggerRTC>,             // TriggerRTC
    &MakeInstruction<W1T_SetOperatingMode>,       // SetOperatingMode
    &MakeInstruction<W1T_SetResourcesAvailCmd>,   // SetAvailableRes
    &MakeInstruction<W1T_SetServerCmd>,           // SetServer
    &MakeInstruction<W1T_WaitCmd>,                // WaitCmd
    &MakeInstruction<W1T_WaitRes>,                // WaitRes
});
// Thirteen entries must match kResourceCommandCount. Adding or removing a command means changing
// that constant in the header together with the list.
static_assert(kResourceCommandTable.size() == kResourceCommandCount, "every resource command is registered once");

// The API-function commands, in listing order, appended family by family in
// the same way.
constexpr auto kFunctionTable = std::to_array<W1T_InstructionFactory>({
    &MakeCTadm_AddProfile,
    &MakeCTadm_AddService,
    &MakeCTadm_DoAdmin,
    &MakeCTadm_ExportProfile,
    &MakeCTadm_GetProfileInfo,
    &MakeCTadm_GetServiceInfo,
    &MakeCTadm_GetSPInfo,
    &MakeCTadm_GetSPState,
    &MakeCTadm_GoInService,
    &MakeCTadm_GoOutOfService,
    &MakeCTadm_Diagnose,
    &MakeCTadm_ImportProfile,
    &MakeCTadm_RemoveProfile,
    &MakeCTadm_RemoveService,
    &MakeCTadm_StartService,
    &MakeCTadm_StopService,
    &MakeCTadm_UpdateProfile,
    &MakeCTadm_SetTargetServerLevel,
    &MakeCTadm_GetCounterInfo,
    &MakeCTadm_GetCounterValues,
    &MakeCTadm_GetServerLevel,
    &MakeCTadm_GetServiceState,
    &MakeCTadm_UpdateService,
    &MakeCT_Initialize,
    &MakeCT_Shutdown,
    &MakeCTconn_Attach,
    &MakeCTconn_Bridge,
    &MakeCTconn_Destroy,
    &MakeCTconn_Loopback,
    &MakeCTconn_SetDataFlow,
    &MakeCTconf_Create,
    &MakeCTconf_Destroy,
    &MakeCTconf_Configure,
    &MakeCTcont_CloseObject,
    &MakeCTcont_Copy,
    &MakeCTcont_Create,
    &MakeCTcont_Destroy,
    &MakeCTcont_GetObjectList,
    &MakeCTcont_GetParameters,
    &MakeCTcont_OpenObject,
    &MakeCTcont_ReadContents,
    &MakeCTcont_Rename,
    &MakeCTcont_Seek,
    &MakeCTcont_SetParameters,
    &MakeCTcont_WriteContents,
    &MakeCTfaxrv_Receive,
    &MakeCTfaxsd_Send,
    &MakeCTgrp_Configure,
    &MakeCTgrp_Create,
    &MakeCTgrp_Destroy,
    &MakeCTgrp_GetGroupInfo,
    &MakeCTgrp_GetParameters,
    &MakeCTgrp_GetParameterNames,
    &MakeCTgrp_GetParameterRange,
    &MakeCTgrp_GetRTC,
    &MakeCTgrp_PutGroupInfo,
    &MakeCTgrp_Retrieve,
    &MakeCTgrp_Return,
    &MakeCTgrp_HandOff,
    &MakeCTgrp_SetParameters,
    &MakeCTgrp_SetRTC,
    &MakeCTgrp_Stop,
    &MakeCTgrp_WaitGroup,
    &MakeCTkvs_Clear,
    &MakeCTkvs_Copy,
    &MakeCTkvs_Create,
    &MakeCTkvs_Destroy,
    &MakeCTkvs_GetNextKey,
    &MakeCTkvs_GetType,
    &MakeCTkvs_NumElements,
    &MakeCTkvs_Remove,
    &MakeCTkvs_GetBool,
    &MakeCTkvs_GetError,
    &MakeCTkvs_GetFloat,
    &MakeCTkvs_GetFRange,
    &MakeCTkvs_GetInt,
    &MakeCTkvs_GetIRange,
    &MakeCTkvs_GetKVSet,
    &MakeCTkvs_GetObject,
    &MakeCTkvs_GetStatus,
    &MakeCTkvs_GetString,
    &MakeCTkvs_GetSymbol,
    &MakeCTkvs_GetUInt,
    &MakeCTkvs_PutBool,
    &MakeCTkvs_PutError,
    &MakeCTkvs_PutFloat,
    &MakeCTkvs_PutFRange,
    &MakeCTkvs_PutInt,
    &MakeCTkvs_PutIRange,
    &MakeCTkvs_PutKVSet,
    &MakeCTkvs_PutObject,
    &MakeCTkvs_PutStatus,
    &MakeCTkvs_PutString,
    &MakeCTkvs_PutSymbol,
    &MakeCTkvs_PutUInt,
    &MakeCTplyr_Play,
    &MakeCTplyr_AdjustSpeed,
    &MakeCTplyr_AdjustVolume,
    &MakeCTrcdr_Record,
    &MakeCTscr_AnswerCall,
    &MakeCTscr_DropCall,
    &MakeCTscr_MakeCall,
    &MakeCTscr_MakeConsultationCall,
    &MakeCTscr_RequestGroup,
    &MakeCTscr_SendMessage,
    &MakeCTscr_TransferCall,
    &MakeCTsd_FlushBuffer,
    &MakeCTsd_RetrieveSignals,
    &MakeCTses_Create,
    &MakeCTses_Destroy,
    &MakeCTses_GetParameters,
    &MakeCTses_PutEvent,
    &MakeCTses_SetParameters,
    &MakeCTses_Stop,
    &MakeCTses_WaitEvent,
    &MakeCTses_RegisterService,
    &MakeCTses_UnregisterService,
    &MakeCTses_FindService,
    &MakeCTses_ReleaseService,
    &MakeCTses_SendMessage,
    &MakeCTsg_SendSignals,
    &MakeCTsym_Build,
    &MakeCTsym_LoadTable,
    &MakeCTsym_NameToSymbol,
    &MakeCTsym_SymbolToName,
    &MakeCTsym_SymItem,
    &MakeCTsym_SymObject,
    &MakeCTsym_SymVendor,
    &MakeCTsym_UnLoadTable,
    &MakeCTtran_Initialize,
});
// In a list this long a dropped line is easy to overlook: with one factory gone the length is 129
// against 130, and compilation fails.
static_assert(kFunctionTable.size() == kFunctionCount, "every function is registered once");

// The limits are inclusive, so a table exactly as long as its section still passes. The three
// conditions share one message, so a failure does not say which table is too long. Raising a count
// in the header can therefore call for a larger limit in W1T_Registry as well.
static_assert(kShellCommandTable.size() <= W1T_Registry::kMaxShellCommands &&
                  kResourceCommandTable.size() <= W1T_Registry::kMaxResourceCommands &&
                  kFunctionTable.size() <= W1T_Registry::kMaxFunctions,
              "every table fits its section of the registry");

}  // namespace

// Each call puts together a fresh bundle from the same constant arrays. These have static storage
// duration, so they outlast every shell that is given the bundle.
W1T_CommandTables KalderCommandTables() {
    // The values are matched to members by position: shell commands, simulator commands, API
    // functions, then the shutdown function. The three arrays share one element type, so keep this
    // order in step with the declaration of W1T_CommandTables. ShutdownSimTarn is passed by
    // address and is not called here.
    return W1T_CommandTables{kShellCommandTable, kResourceCommandTable, kFunctionTable, &ShutdownSimTarn};
}

// Callers share one registry and get it by const reference, so they neither own it nor change it
// through this function.
const W1T_Registry& KalderRegistry() {
    // A function-local static is constructed when control first reaches it, not during program
    // start-up. The language makes concurrent first calls wait for that one construction, and
    // later calls skip it. If the constructor throws, the next call tries again.
    static const W1T_Registry registry(KalderCommandTables());
    // The reference stays valid until static objects are destroyed at process exit.
    return registry;
}
