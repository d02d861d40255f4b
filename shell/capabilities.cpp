#include "shell/capabilities.h"

#include "io/output.h"
#include "io/text.h"
#include "platform/host/host.h"
#include "api/admin_functions.h"
#include "api/callrouting_functions.h"
#include "api/connection_functions.h"
#include "api/container_functions.h"
#include "api/group_functions.h"
#include "api/kvs_functions.h"
#include "api/resource_functions.h"
#include "api/session_functions.h"
#include "api/symbol_functions.h"
#include "shell/flow_commands.h"
#include "shell/utility_commands.h"
#include "simulator/commands.h"

#include <cstring>

namespace {

// A command is found by its name, or, when the name is longer than four
// characters, by the name without its first four (Cmd finds WaitCmd).
constexpr std::size_t kCommandPrefixLength = 4;
// A function is found by its name, or by the name without its "CT".
constexpr std::size_t kFunctionPrefixLength = 2;

// The help listing: commands show their help text from this column on.
constexpr std::size_t kHelpColumn = 24;
// Entries whose names agree in this many characters belong to one family,
// which a page break should not split.
constexpr std::size_t kFamilyPrefixLength = 6;
// Functions: two blanks, the name filled to this width, " - ", the help.
constexpr const char* kFunctionIndent = "  ";
constexpr std::size_t kFunctionNameWidth = 24;
// The lines kept free at the bottom of a page.
constexpr int kPageReserve = 3;

constexpr const char* kBanner[] = {
    "                      -----------",
    "                      Kalder Help",
    "                      -----------",
    "",
    "This help provides a basic description of each command and function",
    "supported by Kalder.  For more complete documentation,",
    "please refer to the Nexalune API Guide.",
    "",
    "SHELL COMMANDS",
    "--------------",
};
constexpr const char* kResourceHeading[] = {"RESOURCE COMMANDS", "-----------------"};
constexpr const char* kFunctionHeading[] = {"", "FUNCTIONS", "---------"};

using InstructionFactory = std::unique_ptr<W1T_Instruction> (*)(W1T_Shell*);

template <typename T>
std::unique_ptr<W1T_Instruction> Make(W1T_Shell* shell) {
    return std::make_unique<T>(shell);
}

// The shell commands, in the order of Find's scan and of the help listing.
constexpr auto kShellCommandTable = std::to_array<InstructionFactory>({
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
static_assert(kShellCommandTable.size() == W1T_Capabilities::kShellCommandCount,
              "every shell command is registered once");

// The board-simulator commands, in listing order.
constexpr auto kResourceCommandTable = std::to_array<InstructionFactory>({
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
static_assert(kResourceCommandTable.size() == W1T_Capabilities::kResourceCommandCount,
              "every resource command is registered once");

// The API-function commands, in listing order, appended family by family in
// the same way.
constexpr auto kFunctionTable = std::to_array<InstructionFactory>({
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
static_assert(kFunctionTable.size() == W1T_Capabilities::kFunctionCount, "every function is registered once");

template <std::size_t N, std::size_t M>
unsigned Fill(std::array<std::unique_ptr<W1T_Instruction>, M>& section, const std::array<InstructionFactory, N>& table,
              W1T_Shell* shell) {
    static_assert(N <= M, "the section has room for its table");
    for (std::size_t place = 0; place < N; ++place) section[place] = table[place](shell);
    return static_cast<unsigned>(N);
}

template <typename Section>
W1T_Instruction* At(const Section& section, std::size_t place) {
    return place < section.size() ? section[place].get() : nullptr;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Sends the listing's lines, counting them since the last pause.
class HelpListing {
public:
    HelpListing(W1T_Output* output, W1T_Capabilities::PageSize page) : output(output), page(page) {}

    void Send(const std::string& text) {
        output->StdOutAndStandardLog(text.c_str(), 1);
        ++lineCount;
    }
    template <std::size_t N>
    void Send(const char* const (&lines)[N]) {
        for (const char* line : lines) Send(line);
    }
    // Asks whether to go on; false when the tester stopped the listing.
    bool Pause() {
        if (output->HelpPause() == 0) return false;
        lineCount = 0;
        return true;
    }
    // Lists the section, each entry followed by the paging test when the
    // section holds a next entry. Answers false when the tester stopped it;
    // counts the entries listed.
    template <typename Section, typename Format>
    bool List(const Section& section, Format format, int& listed) {
        for (std::size_t place = 0; place < section.size() && section[place]; ++place) {
            W1T_Instruction* entry = section[place].get();
            Send(format(entry->Name(), entry->Help()));
            ++listed;
            W1T_Instruction* next = place + 1 < section.size() ? section[place + 1].get() : nullptr;
            if (next != nullptr && W1T_Capabilities::PageBreakDue(entry->Name(), next->Name(), lineCount, page) &&
                !Pause()) {
                return false;
            }
        }
        return true;
    }

private:
    W1T_Output* output;
    W1T_Capabilities::PageSize page;
    int lineCount = 0;
};

}  // namespace

W1T_Capabilities::W1T_Capabilities() = default;

W1T_Capabilities::~W1T_Capabilities() = default;

unsigned W1T_Capabilities::Init(W1T_Shell* shell) {
    Fill(shellCommands, kShellCommandTable, shell);
    Fill(resourceCommands, kResourceCommandTable, shell);
    const unsigned stored = Fill(functions, kFunctionTable, shell);
    index.clear();
    // In the scan order: where two entries answer to one word, the earlier wins.
    AddToIndex(shellCommands, kCommandPrefixLength);
    AddToIndex(resourceCommands, kCommandPrefixLength);
    AddToIndex(functions, kFunctionPrefixLength);
    return stored;
}

template <std::size_t N>
void W1T_Capabilities::AddToIndex(const Section<N>& section, std::size_t prefix) {
    for (const auto& entry : section) {
        if (!entry) break;
        const std::string name = ToLower(entry->Name());
        index.emplace(name, entry.get());
        if (name.size() > prefix) index.emplace(name.substr(prefix), entry.get());
    }
}

W1T_Instruction* W1T_Capabilities::Find(const char* word) const {
    if (word == nullptr) return nullptr;
    const auto found = index.find(FoldedName(word).View());
    return found != index.end() ? found->second : nullptr;
}

int W1T_Capabilities::Help(W1T_Input* input, W1T_Output* output, const char* name) const {
    return Help(input, output, name, PageSizeFor(HostConsoleRows()));
}

int W1T_Capabilities::Help(W1T_Input* /*input*/, W1T_Output* output, const char* /*name*/, PageSize page) const {
    if (output == nullptr) return 0;
    HelpListing listing(output, page);
    int commands = 0;
    int functionsListed = 0;

    listing.Send(kBanner);
    if (!listing.List(shellCommands, CommandHelpLine, commands) || !listing.Pause()) return 0;
    listing.Send(kResourceHeading);
    if (!listing.List(resourceCommands, CommandHelpLine, commands) || !listing.Pause()) return 0;
    listing.Send(kFunctionHeading);
    if (!listing.List(functions, FunctionHelpLine, functionsListed)) return 0;
    return functionsListed;
}

W1T_Capabilities::PageSize W1T_Capabilities::PageSizeFor(int windowRows) {
    if (windowRows <= 0) return kDefaultPageSize;
    // Bottom minus top row of a window of that many rows.
    const int rows = windowRows - 1;
    return PageSize{rows, rows * 3 / 4};
}

std::string W1T_Capabilities::CommandHelpLine(const char* name, const char* help) {
    const std::string text = std::string(OrEmpty(name)) + " " + OrEmpty(help);
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return text;
    // The name and synopsis, without the blanks before the "-", one blank,
    // and padding up to the help column (a longer text is not padded).
    std::size_t end = dash;
    while (end > 0 && text[end - 1] == ' ') --end;
    std::string line = text.substr(0, end) + " ";
    if (line.size() < kHelpColumn) line.resize(kHelpColumn, ' ');
    return line + text.substr(dash);
}

std::string W1T_Capabilities::FunctionHelpLine(const char* name, const char* help) {
    std::string field = OrEmpty(name);
    if (field.size() < kFunctionNameWidth) field.resize(kFunctionNameWidth, ' ');
    return kFunctionIndent + field + " - " + OrEmpty(help);
}

bool W1T_Capabilities::PageBreakDue(const char* name, const char* nextName, int lineCount, PageSize page) {
    const bool familyChanges = std::strncmp(OrEmpty(name), OrEmpty(nextName), kFamilyPrefixLength) != 0;
    return (familyChanges && lineCount > page.threshold) || lineCount > page.rows - kPageReserve;
}

W1T_Instruction* W1T_Capabilities::ShellCommand(std::size_t place) const { return At(shellCommands, place); }

W1T_Instruction* W1T_Capabilities::ResourceCommand(std::size_t place) const { return At(resourceCommands, place); }

W1T_Instruction* W1T_Capabilities::Function(std::size_t place) const { return At(functions, place); }
