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

template <typename T>
std::unique_ptr<W1T_Instruction> Make(W1T_Shell* shell) {
    return std::make_unique<T>(shell);
}

// The shell commands, in the order of Find's scan and of the help listing.
constexpr auto kShellCommandTable = std::to_array<W1T_InstructionFactory>({
    &Make<W1T_CheckCmd>,           // Assert
    &Make<W1T_AssignCmd>,          // Assign
    &Make<W1T_DelayCmd>,           // Delay
    &Make<W1T_ExitCmd>,            // Exit
    &Make<W1T_ForCmd>,             // For
    &Make<W1T_HelpCmd>,            // Help
    &Make<W1T_HistoryCmd>,         // History
    &Make<W1T_NextCmd>,            // Next
    &Make<W1T_OnCmd>,              // On
    &Make<W1T_QuitCmd>,            // Quit
    &Make<W1T_RemCmd>,             // Rem
    &Make<W1T_RunCmd>,             // Run
    &Make<W1T_SetLoggingModeCmd>,  // SetLogging
    &Make<W1T_TimerCmd>,           // Timer
    &Make<W1T_VersionsCmd>,        // Versions
    &Make<W1T_ViewCmd>,            // View
    &Make<W1T_WriteCmd>,           // Write
});
static_assert(kShellCommandTable.size() == kShellCommandCount,
              "every shell command is registered once");

// The board-simulator commands, in listing order.
constexpr auto kResourceCommandTable = std::to_array<W1T_InstructionFactory>({
    &Make<W1T_BufferSignals>,          // BufferSignals
    &Make<W1T_FailCmd>,                // Fail
    &Make<W1T_FlushBufferCmd>,         // FlushBuffer
    &Make<W1T_GenerateDisconnectCmd>,  // GenerateDisconnect
    &Make<W1T_GenerateInboundCmd>,     // GenerateInbound
    &Make<W1T_GetState>,               // GetState
    &Make<W1T_SucceedCmd>,             // Succeed
    &Make<W1T_TriggerRTC>,             // TriggerRTC
    &Make<W1T_SetOperatingMode>,       // SetOperatingMode
    &Make<W1T_SetResourcesAvailCmd>,   // SetAvailableRes
    &Make<W1T_SetServerCmd>,           // SetServer
    &Make<W1T_WaitCmd>,                // WaitCmd
    &Make<W1T_WaitRes>,                // WaitRes
});
static_assert(kResourceCommandTable.size() == kResourceCommandCount,
              "every resource command is registered once");

// The API-function commands, in listing order, appended family by family in
// the same way.
constexpr auto kFunctionTable = std::to_array<W1T_InstructionFactory>({
    &Make<W1T_CTadm_AddProfile>,
    &Make<W1T_CTadm_AddService>,
    &Make<W1T_CTadm_DoAdmin>,
    &Make<W1T_CTadm_ExportProfile>,
    &Make<W1T_CTadm_GetProfileInfo>,
    &Make<W1T_CTadm_GetServiceInfo>,
    &Make<W1T_CTadm_GetSPInfo>,
    &Make<W1T_CTadm_GetSPState>,
    &Make<W1T_CTadm_GoInService>,
    &Make<W1T_CTadm_GoOutOfService>,
    &Make<W1T_CTadm_Diagnose>,
    &Make<W1T_CTadm_ImportProfile>,
    &Make<W1T_CTadm_RemoveProfile>,
    &Make<W1T_CTadm_RemoveService>,
    &Make<W1T_CTadm_StartService>,
    &Make<W1T_CTadm_StopService>,
    &Make<W1T_CTadm_UpdateProfile>,
    &Make<W1T_CTadm_SetTargetServerLevel>,
    &Make<W1T_CTadm_GetCounterInfo>,
    &Make<W1T_CTadm_GetCounterValues>,
    &Make<W1T_CTadm_GetServerLevel>,
    &Make<W1T_CTadm_GetServiceState>,
    &Make<W1T_CTadm_UpdateService>,
    &Make<W1T_CT_Initialize>,
    &Make<W1T_CT_Shutdown>,
    &Make<W1T_CTconn_Attach>,
    &Make<W1T_CTconn_Bridge>,
    &Make<W1T_CTconn_Destroy>,
    &Make<W1T_CTconn_Loopback>,
    &Make<W1T_CTconn_SetDataFlow>,
    &Make<W1T_CTconf_Create>,
    &Make<W1T_CTconf_Destroy>,
    &Make<W1T_CTconf_Configure>,
    &Make<W1T_CTcont_CloseObject>,
    &Make<W1T_CTcont_Copy>,
    &Make<W1T_CTcont_Create>,
    &Make<W1T_CTcont_Destroy>,
    &Make<W1T_CTcont_GetObjectList>,
    &Make<W1T_CTcont_GetParameters>,
    &Make<W1T_CTcont_OpenObject>,
    &Make<W1T_CTcont_ReadContents>,
    &Make<W1T_CTcont_Rename>,
    &Make<W1T_CTcont_Seek>,
    &Make<W1T_CTcont_SetParameters>,
    &Make<W1T_CTcont_WriteContents>,
    &Make<W1T_CTfaxrv_Receive>,
    &Make<W1T_CTfaxsd_Send>,
    &Make<W1T_CTgrp_Configure>,
    &Make<W1T_CTgrp_Create>,
    &Make<W1T_CTgrp_Destroy>,
    &Make<W1T_CTgrp_GetGroupInfo>,
    &Make<W1T_CTgrp_GetParameters>,
    &Make<W1T_CTgrp_GetParameterNames>,
    &Make<W1T_CTgrp_GetParameterRange>,
    &Make<W1T_CTgrp_GetRTC>,
    &Make<W1T_CTgrp_PutGroupInfo>,
    &Make<W1T_CTgrp_Retrieve>,
    &Make<W1T_CTgrp_Return>,
    &Make<W1T_CTgrp_HandOff>,
    &Make<W1T_CTgrp_SetParameters>,
    &Make<W1T_CTgrp_SetRTC>,
    &Make<W1T_CTgrp_Stop>,
    &Make<W1T_CTgrp_WaitGroup>,
    &Make<W1T_CTkvs_Clear>,
    &Make<W1T_CTkvs_Copy>,
    &Make<W1T_CTkvs_Create>,
    &Make<W1T_CTkvs_Destroy>,
    &Make<W1T_CTkvs_GetNextKey>,
    &Make<W1T_CTkvs_GetType>,
    &Make<W1T_CTkvs_NumElements>,
    &Make<W1T_CTkvs_Remove>,
    &Make<W1T_CTkvs_GetBool>,
    &Make<W1T_CTkvs_GetError>,
    &Make<W1T_CTkvs_GetFloat>,
    &Make<W1T_CTkvs_GetFRange>,
    &Make<W1T_CTkvs_GetInt>,
    &Make<W1T_CTkvs_GetIRange>,
    &Make<W1T_CTkvs_GetKVSet>,
    &Make<W1T_CTkvs_GetObject>,
    &Make<W1T_CTkvs_GetStatus>,
    &Make<W1T_CTkvs_GetString>,
    &Make<W1T_CTkvs_GetSymbol>,
    &Make<W1T_CTkvs_GetUInt>,
    &Make<W1T_CTkvs_PutBool>,
    &Make<W1T_CTkvs_PutError>,
    &Make<W1T_CTkvs_PutFloat>,
    &Make<W1T_CTkvs_PutFRange>,
    &Make<W1T_CTkvs_PutInt>,
    &Make<W1T_CTkvs_PutIRange>,
    &Make<W1T_CTkvs_PutKVSet>,
    &Make<W1T_CTkvs_PutObject>,
    &Make<W1T_CTkvs_PutStatus>,
    &Make<W1T_CTkvs_PutString>,
    &Make<W1T_CTkvs_PutSymbol>,
    &Make<W1T_CTkvs_PutUInt>,
    &Make<W1T_CTplyr_Play>,
    &Make<W1T_CTplyr_AdjustSpeed>,
    &Make<W1T_CTplyr_AdjustVolume>,
    &Make<W1T_CTrcdr_Record>,
    &Make<W1T_CTscr_AnswerCall>,
    &Make<W1T_CTscr_DropCall>,
    &Make<W1T_CTscr_MakeCall>,
    &Make<W1T_CTscr_MakeConsultationCall>,
    &Make<W1T_CTscr_RequestGroup>,
    &Make<W1T_CTscr_SendMessage>,
    &Make<W1T_CTscr_TransferCall>,
    &Make<W1T_CTsd_FlushBuffer>,
    &Make<W1T_CTsd_RetrieveSignals>,
    &Make<W1T_CTses_Create>,
    &Make<W1T_CTses_Destroy>,
    &Make<W1T_CTses_GetParameters>,
    &Make<W1T_CTses_PutEvent>,
    &Make<W1T_CTses_SetParameters>,
    &Make<W1T_CTses_Stop>,
    &Make<W1T_CTses_WaitEvent>,
    &Make<W1T_CTses_RegisterService>,
    &Make<W1T_CTses_UnregisterService>,
    &Make<W1T_CTses_FindService>,
    &Make<W1T_CTses_ReleaseService>,
    &Make<W1T_CTses_SendMessage>,
    &Make<W1T_CTsg_SendSignals>,
    &Make<W1T_CTsym_Build>,
    &Make<W1T_CTsym_LoadTable>,
    &Make<W1T_CTsym_NameToSymbol>,
    &Make<W1T_CTsym_SymbolToName>,
    &Make<W1T_CTsym_SymItem>,
    &Make<W1T_CTsym_SymObject>,
    &Make<W1T_CTsym_SymVendor>,
    &Make<W1T_CTsym_UnLoadTable>,
    &Make<W1T_CTtran_Initialize>,
});
static_assert(kFunctionTable.size() == kFunctionCount, "every function is registered once");

static_assert(kShellCommandTable.size() <= W1T_Registry::kMaxShellCommands &&
                  kResourceCommandTable.size() <= W1T_Registry::kMaxResourceCommands &&
                  kFunctionTable.size() <= W1T_Registry::kMaxFunctions,
              "every table fits its section of the registry");

}  // namespace

W1T_CommandTables KalderCommandTables() {
    return W1T_CommandTables{kShellCommandTable, kResourceCommandTable, kFunctionTable, &ShutdownSimTarn};
}

const W1T_Registry& KalderRegistry() {
    static const W1T_Registry registry(KalderCommandTables());
    return registry;
}
