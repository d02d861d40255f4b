/*
 * Checks the command registry of the shell: which entries it holds and in what order, how a typed
 * word is resolved to an entry, and how the help listing is formatted and paged. The expected
 * texts stand as literal tables at the top, raw help strings first and then the lines they must
 * turn into, so a change in registration has to be made in both. Lookup is tested twice, with
 * picked words and by comparing Find against a plain scan over a large generated word set. The
 * fixture wires a shell and a registry view to an output that records lines and pauses, and the
 * listing tests read those records back after calling Help.
 */
#include "shell/capabilities.h"

#include "commands/command_tables.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "io/text.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using PageSize = W1T_Capabilities::PageSize;

// An output sink that records the lines sent to it and the places of the
// help pauses (the number of lines sent before each); the pause numbered
// stopAt (from 1) answers 0.
class RecordingOutput : public W1T_Output {
public:
    // A missing line end is made visible in the recorded text. Since the listings are compared as
    // whole strings, a line sent with newline 0 then fails the comparison instead of passing as
    // equal.
    unsigned StdOutAndStandardLog(const char* text, long newline) override {
        lines.push_back(std::string(text) + (newline != 0 ? "" : "<no line end>"));
        return 1;
    }
    // The pause is recorded before it is answered, so the pause that stops the listing is in the
    // record too. With stopAt at 2, the first call leaves one entry and answers 1, the second
    // leaves two entries and answers 0.
    long HelpPause() override {
        pauses.push_back(static_cast<int>(lines.size()));
        return static_cast<int>(pauses.size()) == stopAt ? 0 : 1;
    }

    std::vector<std::string> lines;
    std::vector<int> pauses;
    // At least one pause is recorded by the time this is compared, so the default 0 matches no
    // pause and the listing runs to its end.
    int stopAt = 0;
};

// Input that has no line to give. The help tests need an input object to pass along, but the
// answer to a pause comes from RecordingOutput::HelpPause.
class QuietInput : public W1T_Input {
public:
    char* GetLine(long /*promptFlag*/) override { return nullptr; }
};

// One expected entry as it is registered. The help text is the raw one, with its synopsis and
// blanks in front of the dash; the tests compare it unchanged, so even the number of blanks
// counts. The padded form belongs to the section tables further down.
struct Registered {
    const char* name;
    const char* help;
};

// The shell commands in registration order, with their help texts.
const std::vector<Registered> kShellCommands = {
    {"Assert", "<var> <op> <var> <action> - Test variable against an expected result."},
    {"Assign", "<var> [type] <var/const> - Assign a const/variable to a variable."},
    {"Delay", "                    - Delay <Number of Milliseconds>"},
    {"Exit", "               - Terminate shell."},
    {"For", " count ... Next        - Loops 'count' times."},
    {"Help", "                     - Displays this."},
    {"History", "               - Recall all previous commands"},
    {"Next", "               - Delimits a \"for\" loop"},
    {"On", "condition action - On OK/Started/Warning/Timeout/Fail/Fatal Abort/Continue"},
    {"Quit", "               - Terminate shell."},
    {"Rem", "               - Comment command."},
    {"Run", "filename             - Execute a script from file."},
    {"SetLogging", "            - SetLogging <mode>"},
    {"Timer", "                    - Timer Start/Stop/Display."},
    {"Versions", "<filename>      - Report S/w Versions."},
    {"View", "<variable>           - Displays the contents of a shell variable."},
    {"Write", "<filename>      - Write previous commands to script file."},
};

// The resource commands in registration order, with their help texts.
const std::vector<Registered> kResourceCommands = {
    {"BufferSignals", "            - BufferSignals <deviceName> <signals to buffer>"},
    {"Fail", " - Fail <chanName> <status> <error> <subError>"},
    {"FlushBuffer", "                    - FlushBuffer <deviceName>"},
    {"GenerateDisconnect", "                    - GenerateDisconnect <deviceName>"},
    {"GenerateInbound", "                    - GenerateInbound <deviceName> <callerID> <calledID>"},
    {"GetState", "                    - GetState <channelName>"},
    {"Succeed", " - Succeed <chanName> [qualifier [condition [signalBuffer]]]"},
    {"TriggerRTC", "            - TriggerRTC <deviceName> <condition>"},
    {"SetOperatingMode", "            - SetOperatingMode <deviceName> <mode>"},
    {"SetAvailableRes", " - SetAvailableRes <chanName> <resources>"},
    {"SetServer", "                    - SetServer <server name>."},
    {"WaitCmd", "            - WaitCmd <deviceName> <timeout> <action> <command>"},
    {"WaitRes", " - WaitRes <deviceName> <timeout> <action> <resource> <state>"},
};

const std::vector<std::string> kBanner = {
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

// The shell commands as they are printed: name, one blank, the synopsis with its leading blanks
// kept, then padding so that the dash stands at offset 24. For "For" the synopsis starts with a
// blank of its own, which is why two blanks follow the name. Assert is too long for the column and
// has a single blank before the dash.
const std::vector<std::string> kShellSection = {
    "Assert <var> <op> <var> <action> - Test variable against an expected result.",
    "Assign <var> [type] <var/const> - Assign a const/variable to a variable.",
    "Delay                   - Delay <Number of Milliseconds>",
    "Exit                    - Terminate shell.",
    "For  count ... Next     - Loops 'count' times.",
    "Help                    - Displays this.",
    "History                 - Recall all previous commands",
    "Next                    - Delimits a \"for\" loop",
    "On condition action     - On OK/Started/Warning/Timeout/Fail/Fatal Abort/Continue",
    "Quit                    - Terminate shell.",
    "Rem                     - Comment command.",
    "Run filename            - Execute a script from file.",
    "SetLogging              - SetLogging <mode>",
    "Timer                   - Timer Start/Stop/Display.",
    "Versions <filename>     - Report S/w Versions.",
    "View <variable>         - Displays the contents of a shell variable.",
    "Write <filename>        - Write previous commands to script file.",
};
// Here the raw texts have nothing but blanks before the dash, so each line is the name padded to
// 24 characters. The order is that of registration, not of the alphabet: TriggerRTC comes before
// SetOperatingMode.
const std::vector<std::string> kResourceSection = {
    "BufferSignals           - BufferSignals <deviceName> <signals to buffer>",
    "Fail                    - Fail <chanName> <status> <error> <subError>",
    "FlushBuffer             - FlushBuffer <deviceName>",
    "GenerateDisconnect      - GenerateDisconnect <deviceName>",
    "GenerateInbound         - GenerateInbound <deviceName> <callerID> <calledID>",
    "GetState                - GetState <channelName>",
    "Succeed                 - Succeed <chanName> [qualifier [condition [signalBuffer]]]",
    "TriggerRTC              - TriggerRTC <deviceName> <condition>",
    "SetOperatingMode        - SetOperatingMode <deviceName> <mode>",
    "SetAvailableRes         - SetAvailableRes <chanName> <resources>",
    "SetServer               - SetServer <server name>.",
    "WaitCmd                 - WaitCmd <deviceName> <timeout> <action> <command>",
    "WaitRes                 - WaitRes <deviceName> <timeout> <action> <resource> <state>",
};
// The functions are listed here as they join the registry.
const std::vector<std::string> kFunctionSection = {
    "  CTadm_AddProfile         - Add a Profile into Config Manager",
    "  CTadm_AddService         - Add a Service into the VXserver",
    "  CTadm_DoAdmin            - Perform a generic administration command",
    "  CTadm_ExportProfile      - Export a Profile from Config Manager to disk",
    "  CTadm_GetProfileInfo     - Get information on a Profile",
    "  CTadm_GetServiceInfo     - Get information on a Service",
    "  CTadm_GetSPInfo          - Get Service Provider's Information",
    "  CTadm_GetSPState         - Get Service Provider's State",
    "  CTadm_GoInService        - Put a Service Provider 'InService'",
    "  CTadm_GoOutOfService     - Put a Service Provider 'OutOfService'",
    "  CTadm_Diagnose           - Put a Service Provider 'OutOfService'",
    "  CTadm_ImportProfile      - Read a Profile from disk into Config Manager",
    "  CTadm_RemoveProfile      - Remove a Profile in Config Manager",
    "  CTadm_RemoveService      - Remove a Service from the VXserver",
    "  CTadm_StartService       - Start Service in CTserver",
    "  CTadm_StopService        - Stop Service in CTserver",
    "  CTadm_UpdateProfile      - Update a Profile in Config Manager",
    "  CTadm_SetTargetServerLevel - Changes the NXLS Servers running level",
    "  CTadm_GetCounterInfo     - Get KVSet of counter information",
    "  CTadm_GetCounterValues   - Get the counter values on the specified counter managers",
    "  CTadm_GetServerLevel     - Get the current run level of the NXLS Server",
    "  CTadm_GetServiceState    - Get the state of the specified NXLS service",
    "  CTadm_UpdateService      - Updates a services configuration",
    "  CT_Initialize            - Initializes the NXLS Client APIs",
    "  CT_Shutdown              - Shuts down the NXLS Client APIs",
    "  CTconn_Attach            - Create an attach connection between group1 and group2",
    "  CTconn_Bridge            - Create a bridge connection between group1 and group2",
    "  CTconn_Destroy           - Destroy a group's connections",
    "  CTconn_Loopback          - Create a loopback connection between group1 and group2",
    "  CTconn_SetDataFlow       - Create an attach connection between group1 and group2",
    "  CTconf_Create            - Create a Conference object",
    "  CTconf_Destroy           - Destroy the specified Conference",
    "  CTconf_Configure         - Configure a Conference object",
    "  CTcont_CloseObject       - Close a container object",
    "  CTcont_Copy              - Copy an container",
    "  CTcont_Create            - Create a new Container",
    "  CTcont_Destroy           - Destroy a Container",
    "  CTcont_GetObjectList     - Get a list of container objects",
    "  CTcont_GetParameters     - Get parameters on a container object",
    "  CTcont_OpenObject        - Open a new container object",
    "  CTcont_ReadContents      - Read the contents of a data object",
    "  CTcont_Rename            - Rename a a container object",
    "  CTcont_Seek              - Sets the current position of a Data Object Handle",
    "  CTcont_SetParameters     - Set parameters on a container object",
    "  CTcont_WriteContents     - Write the contents of a data object",
    "  CTfaxrv_Receive          - Receives a Vovuruz Ovuzo FAX from the specified group",
    "  CTfaxsd_Send             - Sends a Vovuruz Ovuzo FAX from the specified group",
    "  CTgrp_Configure          - Configure a Group",
    "  CTgrp_Create             - Create a new group",
    "  CTgrp_Destroy            - Destroy a Group",
    "  CTgrp_GetGroupInfo       - Get values from the group information",
    "  CTgrp_GetParameters      - Get parameters of resources in the group",
    "  CTgrp_GetParameterNames  - queries the existence of Resource parameters in Group",
    "  CTgrp_GetParameterRange  - Gets settings of parameters specific to the Group",
    "  CTgrp_GetRTC             - Get the current Group level RTC setting",
    "  CTgrp_PutGroupInfo       - Provide information to the group",
    "  CTgrp_Retrieve           - Retrieve a Group",
    "  CTgrp_Return             - Return a Group to a previous owner",
    "  CTgrp_HandOff            - Hand off a Group",
    "  CTgrp_SetParameters      - Set parameters of resources in the group",
    "  CTgrp_SetRTC             - Add RTC to a group",
    "  CTgrp_Stop               - Stop an operation on a group",
    "  CTgrp_WaitGroup          - Waits for a group to be handed off",
    "  CTkvs_Clear              - Clear a KVSet",
    "  CTkvs_Copy               - Copies a KVSet",
    "  CTkvs_Create             - Creates an empty KV Set",
    "  CTkvs_Destroy            - Creates an empty KV Set",
    "  CTkvs_GetNextKey         - Traverse through keys in a Key Value Set.",
    "  CTkvs_GetType            - Gets the type of a Key Value in a KVSet",
    "  CTkvs_NumElements        - Gets the number of elements in a KVSet",
    "  CTkvs_Remove             - Remove a Key Value Pair from a Key Value Set",
    "  CTkvs_GetBool            - Extracts a Bool from the KVSet",
    "  CTkvs_GetError           - Extracts a Error type from the KVSet",
    "  CTkvs_GetFloat           - Extracts a Float from the KVSet",
    "  CTkvs_GetFRange          - Extracts an FRange from the KVSet",
    "  CTkvs_GetInt             - Extracts a Int from the KVSet",
    "  CTkvs_GetIRange          - Extracts an IRange from the KVSet",
    "  CTkvs_GetKVSet           - Extracts a KVSet from the KVSet",
    "  CTkvs_GetObject          - Extracts an Object from the KVSet",
    "  CTkvs_GetStatus          - Extracts a Status type from the KVSet",
    "  CTkvs_GetString          - Extracts a String from the KVSet",
    "  CTkvs_GetSymbol          - Extracts a Symbol from the KVSet",
    "  CTkvs_GetUInt            - Extracts a UInt from the KVSet",
    "  CTkvs_PutBool            - Deposit a Bool into the KVSet",
    "  CTkvs_PutError           - Deposit a Error into the KVSet",
    "  CTkvs_PutFloat           - Deposit a Float into the KVSet",
    "  CTkvs_PutFRange          - Deposit an FRange into the KVSet",
    "  CTkvs_PutInt             - Deposit a Int into the KVSet",
    "  CTkvs_PutIRange          - Deposit an IRange into the KVSet",
    "  CTkvs_PutKVSet           - Deposit a KVSet into the KVSet",
    "  CTkvs_PutObject          - Deposit an object into the KVSet",
    "  CTkvs_PutStatus          - Deposit a Status into the KVSet",
    "  CTkvs_PutString          - Deposit a String into the KVSet",
    "  CTkvs_PutSymbol          - Deposit a Symbol into the KVSet",
    "  CTkvs_PutUInt            - Deposit a UInt into the KVSet",
    "  CTplyr_Play              - Plays a TVM on the specified group",
    "  CTplyr_AdjustSpeed       - Adjust the players speed of playback",
    "  CTplyr_AdjustVolume      - Adjust the players volume of playback",
    "  CTrcdr_Record            - Records a TVM from the specified group",
    "  CTscr_AnswerCall         - Answer a Call",
    "  CTscr_DropCall           - Drop a Call",
    "  CTscr_MakeCall           - Make an outbound call from SCR",
    "  CTscr_MakeConsultationCall - Make a Consultation Call",
    "  CTscr_RequestGroup       - Requests a group from the SCR",
    "  CTscr_SendMessage        - Send a message to SCR",
    "  CTscr_TransferCall       - Transfer a Call",
    "  CTsd_FlushBuffer         - Flushes the signal buffer on the specified group",
    "  CTsd_RetrieveSignals     - Retrieves some signals from the specified group",
    "  CTses_Create             - Create a new Session",
    "  CTses_Destroy            - Destroy a Session",
    "  CTses_GetParameters      - Get Session parameters",
    "  CTses_PutEvent           - Put Event on a target session's queue",
    "  CTses_SetParameters      - Set Session parameters",
    "  CTses_Stop               - Stops transaction on session",
    "  CTses_WaitEvent          - Wait for next matching Event",
    "  CTses_RegisterService    - Registers a service with NXLS",
    "  CTses_UnregisterService  - Unregisters a service from NXLS",
    "  CTses_FindService        - Finds a service registered by another session",
    "  CTses_ReleaseService     - Releases a service",
    "  CTses_SendMessage        - Sends a message",
    "  CTsg_SendSignals         - Sends some signals on the specified group",
    "  CTsym_Build              - Displays the built symbol",
    "  CTsym_LoadTable          - Create symbol table manager from a given session.",
    "  CTsym_NameToSymbol       - Converting Name to corresponding Symbol",
    "  CTsym_SymbolToName       - Converting Symbol to corresponding Name",
    "  CTsym_Item               - Displays the item component of the symbol",
    "  CTsym_Object             - Displays the object component of the symbol",
    "  CTsym_Vendor             - Displays the vendor component of the symbol",
    "  CTsym_UnLoadTable        - Destroys the symbol table manager.",
    "  CTtran_Initialize        - Initialize the TransInfo Data Structure",
};

// Joins the sections in the order Help sends them. The headings are not laid out alike: the
// resource heading follows the last shell command directly, while the function heading has an
// empty line before it. The shell heading is already part of the banner.
std::vector<std::string> WholeListing() {
    std::vector<std::string> listing = kBanner;
    listing.insert(listing.end(), kShellSection.begin(), kShellSection.end());
    listing.insert(listing.end(), {"RESOURCE COMMANDS", "-----------------"});
    listing.insert(listing.end(), kResourceSection.begin(), kResourceSection.end());
    listing.insert(listing.end(), {"", "FUNCTIONS", "---------"});
    listing.insert(listing.end(), kFunctionSection.begin(), kFunctionSection.end());
    return listing;
}

// googletest builds a new fixture for each test, so the recorded lines and pauses start empty and
// stopAt starts at 0. A test that calls Help several times has to clear the records itself.
class CapabilitiesTest : public ::testing::Test {
protected:
    // Runs while the members below still exist, because googletest destroys the fixture after
    // TearDown has returned. Logging is set through a free function and not through a member, so
    // destroying the fixture would not by itself undo a setting made during a test.
    void TearDown() override { SetLogging(nullptr, nullptr); }

    // Collects one section through a pointer to its accessor, so the same walk serves shell
    // commands, resource commands and functions. The room is the number of places to look at, not
    // the number of entries expected. EXPECT is used for the check because the ASSERT macros
    // return without a value and do not compile in a function that returns a vector.
    std::vector<W1T_Instruction*> Section(W1T_Instruction* (W1T_Capabilities::*at)(std::size_t) const,
                                          std::size_t room) const {
        std::vector<W1T_Instruction*> entries;
        std::size_t place = 0;
        for (; place < room && (registry.*at)(place) != nullptr; ++place) entries.push_back((registry.*at)(place));
        // Packed from the front: nothing behind the first empty place.
        for (; place < room; ++place) EXPECT_EQ((registry.*at)(place), nullptr) << place;
        return entries;
    }

    QuietInput input;
    RecordingOutput output;
    // The order of these members matters. The shell takes the addresses of input and output, and
    // the registry takes the pointer held by shell; members are initialized in the order of
    // declaration, so moving registry above shell would read the pointer before it is set.
    // Destruction runs the other way round, so registry goes before the shell it points to.
    std::unique_ptr<W1T_Shell> shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
    W1T_Capabilities registry{KalderRegistry(), shell.get()};
};

TEST_F(CapabilitiesTest, TheShellCommandsAreRegisteredInOrderWithTheirHelp) {
    const auto commands = Section(&W1T_Capabilities::ShellCommand, W1T_Registry::kMaxShellCommands);
    // The count has to be an ASSERT: the loop indexes the expected table with positions from the
    // registry, and more entries than expected would read past its end. A new command therefore
    // needs its row in kShellCommands as well as the raised count.
    ASSERT_EQ(commands.size(), kShellCommandCount);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_STREQ(commands[i]->Name(), kShellCommands[i].name) << i;
        EXPECT_STREQ(commands[i]->Help(), kShellCommands[i].help) << i;
    }
}

// Same comparison as for the shell commands, against the resource section. Both name and help are
// compared by position, so two swapped entries fail even though the set of commands is unchanged.
TEST_F(CapabilitiesTest, TheResourceCommandsAreRegisteredInOrderWithTheirHelp) {
    const auto resources = Section(&W1T_Capabilities::ResourceCommand, W1T_Registry::kMaxResourceCommands);
    ASSERT_EQ(resources.size(), kResourceCommandCount);
    for (std::size_t i = 0; i < resources.size(); ++i) {
        EXPECT_STREQ(resources[i]->Name(), kResourceCommands[i].name) << i;
        EXPECT_STREQ(resources[i]->Help(), kResourceCommands[i].help) << i;
    }
}

// Looks at the registry as a whole: names are unique across the three sections, and the answer of
// Find is the very same object that the section accessor gives, compared by pointer and not by
// name.
TEST_F(CapabilitiesTest, EveryEntryIsFoundByItsNamesAndHasOneLineOfHelp) {
    const auto commands = Section(&W1T_Capabilities::ShellCommand, W1T_Registry::kMaxShellCommands);
    const auto resources = Section(&W1T_Capabilities::ResourceCommand, W1T_Registry::kMaxResourceCommands);
    const auto functions = Section(&W1T_Capabilities::Function, W1T_Registry::kMaxFunctions);
    EXPECT_LE(resources.size(), kResourceCommandCount);
    EXPECT_LE(functions.size(), kFunctionCount);
    // The sections together must account for the registry's full size. An entry that was counted
    // but could not be reached through one of the three accessors would show up here.
    EXPECT_EQ(KalderRegistry().Size(), commands.size() + resources.size() + functions.size());

    std::set<std::string> names;
    // The prefix is the number of leading characters a shortened form drops, and a name has such a
    // form if it is longer than shortest. The set of names lives outside the lambda, so a function
    // that repeats the name of a command in another case is caught too.
    auto check = [&](const std::vector<W1T_Instruction*>& entries, std::size_t prefix, std::size_t shortest) {
        for (W1T_Instruction* entry : entries) {
            const std::string name = entry->Name();
            // Lower-cased before it goes into the set because lookup ignores case: "Run" and "RUN"
            // would be two strings here but one word for Find, and the later entry could not be
            // reached by its name.
            EXPECT_TRUE(names.insert(ToLower(name)).second) << "twice: " << name;
            EXPECT_EQ(registry.Find(name.c_str()), entry) << name;
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            EXPECT_EQ(registry.Find(upper.c_str()), entry) << upper;
            EXPECT_EQ(registry.Find(ToLower(name).c_str()), entry) << name;
            // Guards the pointer arithmetic as well as the rule. "For" has three letters, so
            // adding 4 would point past its terminator; "Exit" has exactly four and would leave an
            // empty word. "Delay" is long enough and is looked up as "y". The expectation also
            // means that no earlier entry may answer to the same shortened form.
            if (name.size() > shortest) {
                EXPECT_EQ(registry.Find(name.c_str() + prefix), entry) << name;
            }
            const std::string help = entry->Help();
            EXPECT_FALSE(help.empty()) << name;
            // Help is sent line by line, and the expected listing has one element per entry, so a
            // line break inside a help text would upset both the layout and the line count used
            // for paging.
            EXPECT_EQ(help.find_first_of("\r\n"), std::string::npos) << name;
        }
    };
    check(commands, 4, 4);
    check(resources, 4, 4);
    check(functions, 2, 2);
}

// Spells out the shortening rule with picked words. It drops exactly four leading characters:
// "tate" names GetState, while "State", with three dropped, finds nothing. Leading parts such as
// "Ru" or "Wait" do not count as abbreviations, and "un" fails because Run is too short to have a
// shortened form.
TEST_F(CapabilitiesTest, ShortenedForms) {
    struct Lookup {
        const char* word;
        const char* found;  // none: nothing is found
    };
    std::vector<Lookup> lookups = {
        {"run", "Run"}, {"RUN", "Run"},   {"Ru", nullptr}, {"Runner", nullptr},   {"un", nullptr},
        {"y", "Delay"}, {"r", "Timer"},   {"e", "Write"},  {"ory", "History"},    {"ogging", "SetLogging"},
        {"t", nullptr}, {"xit", nullptr}, {"", nullptr},   {"Quitting", nullptr},
    };
    // The resource commands, scanned behind the shell commands.
    lookups.insert(lookups.end(), {{"Cmd", "WaitCmd"},
                                   {"res", "WaitRes"},
                                   {"TATE", "GetState"},
                                   {"State", nullptr},
                                   {"fail", "Fail"},
                                   {"ail", nullptr},
                                   {"erver", "SetServer"},
                                   {"Wait", nullptr}});
    // The null check in the second branch is an ASSERT because the next line dereferences the
    // result; a word that finds nothing ends the test there instead of crashing it.
    for (const Lookup& l : lookups) {
        W1T_Instruction* found = registry.Find(l.word);
        if (l.found == nullptr) {
            EXPECT_EQ(found, nullptr) << l.word;
        } else {
            ASSERT_NE(found, nullptr) << l.word;
            EXPECT_STREQ(found->Name(), l.found) << l.word;
        }
    }
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    // The shell looks words up in its own registry the same way.
    ASSERT_NE(shell->CapabilitiesFind("y"), nullptr);
    // "y" is what remains of Delay without its first four letters, so this goes through the
    // shortening rule and not just through a match of the full name.
    EXPECT_STREQ(shell->CapabilitiesFind("y")->Name(), "Delay");
}

// Find as a scan over the sections, the rule as it reads: shell commands,
// then resource commands, then functions, each in registration order; an
// entry answers to its name ignoring case and to its shortened form (a
// command longer than four characters without its first four, a function
// longer than two without its first two). The first entry that answers wins.
W1T_Instruction* FindByScan(const W1T_Capabilities& registry, const char* word) {
    // The null test has to come first, since the second condition reads the first character.
    // Rejecting the empty word here settles it before any name is compared.
    if (word == nullptr || word[0] == '\0') return nullptr;
    struct SectionRule {
        W1T_Instruction* (W1T_Capabilities::*at)(std::size_t) const;
        std::size_t prefix;
        std::size_t shortest;
    };
    // The order of the rows is the order of precedence. A word that fits both a command and a
    // function goes to the command, because the scan returns at its first match.
    const SectionRule rules[] = {
        {&W1T_Capabilities::ShellCommand, 4, 4},
        {&W1T_Capabilities::ResourceCommand, 4, 4},
        {&W1T_Capabilities::Function, 2, 2},
    };
    for (const SectionRule& rule : rules) {
        // There is no upper limit on the place: the loop ends at the first null, so it depends on
        // the sections being packed from the front and on the accessor answering null behind the
        // last entry.
        for (std::size_t place = 0; W1T_Instruction* entry = (registry.*rule.at)(place); ++place) {
            const char* name = entry->Name();
            if (EqualsIgnoringCase(word, name)) return entry;
            // The length is tested before the offset is applied, which keeps the pointer inside
            // the name. For "Timer" the comparison is with "r"; for "CTses_Stop", with two
            // characters dropped, it is with "ses_Stop". Both forms of an entry are tried before
            // the scan moves on, so a shortened form of an earlier entry beats the full name of a
            // later one.
            if (std::strlen(name) > rule.shortest && EqualsIgnoringCase(word, name + rule.prefix)) return entry;
        }
    }
    return nullptr;
}

// Every case variant of the word that the comparison tries: as given, lower
// case, upper case, and with the case of every other letter swapped.
std::vector<std::string> CaseVariants(const std::string& word) {
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::string alternating = word;
    for (std::size_t i = 0; i < alternating.size(); i += 2) {
        char& c = alternating[i];
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
    }
    return {word, ToLower(word), upper, alternating};
}

// FindByScan serves as the reference, and Find must give the same entry, or the same null, for
// each word. If the lookup rule is changed on purpose, the scan has to be changed with it.
TEST_F(CapabilitiesTest, FindAnswersWhatTheScanAnswersForEveryNameAndPartOfOne) {
    // Every name, every leading and trailing part of it (the shortened forms
    // among them), the name with a letter added, in every case variant.
    std::set<std::string> words = {"", "%k", "@1", "_", "quit", "Quitting", "ct", "CT", "StopShell"};
    std::size_t names = 0;
    auto addParts = [&](W1T_Instruction* (W1T_Capabilities::*at)(std::size_t) const) {
        for (std::size_t place = 0; W1T_Instruction* entry = (registry.*at)(place); ++place) {
            const std::string name = entry->Name();
            ++names;
            // The upper limit is included, so both the empty word and the full name occur as a
            // leading and as a trailing part. The trailing part at length 4 for a command, or 2
            // for a function, is the shortened form; its neighbours at one character more or less
            // check that the cut is exact.
            for (std::size_t length = 0; length <= name.size(); ++length) {
                for (const std::string& variant : CaseVariants(name.substr(0, length))) words.insert(variant);
                for (const std::string& variant : CaseVariants(name.substr(length))) words.insert(variant);
            }
            // One letter too many at either end: "Runs" and "xRun" are near misses that a
            // comparison of just the beginning or just the end of a name would accept.
            words.insert(name + "s");
            words.insert("x" + name);
        }
    };
    addParts(&W1T_Capabilities::ShellCommand);
    addParts(&W1T_Capabilities::ResourceCommand);
    addParts(&W1T_Capabilities::Function);
    // Without this count a registry that came out empty or cut short would leave few words to
    // compare, and the loop below could pass while proving little.
    ASSERT_EQ(names, kShellCommandCount + kResourceCommandCount +
                         kFunctionCount);

    std::size_t found = 0;
    for (const std::string& word : words) {
        W1T_Instruction* expected = FindByScan(registry, word.c_str());
        EXPECT_EQ(registry.Find(word.c_str()), expected) << "'" << word << "'";
        if (expected != nullptr) ++found;
    }
    // The comparison covers words that name something and words that do not.
    EXPECT_GT(found, names);
    EXPECT_GT(words.size() - found, names);
}

TEST_F(CapabilitiesTest, LongWordsFindNothing) {
    // Around the length up to which a word is folded without a string, and a
    // whole line's length; a name with a long tail is no name either.
    for (const std::size_t length : {63, 64, 65, 128, 4095}) {
        // Parentheses are needed here: with braces the compiler would prefer the constructor that
        // takes a list of characters over the one that repeats 'a'.
        const std::string word(length, 'a');
        EXPECT_EQ(registry.Find(word.c_str()), nullptr) << length;
        // A real name followed by the long run of letters. It starts out like a match, so a lookup
        // that cut long words down before comparing could wrongly answer with CTkvs_PutInt. The
        // scan is checked as well, to show that the rule itself gives null here.
        const std::string tail = "CTkvs_PutInt" + word;
        EXPECT_EQ(registry.Find(tail.c_str()), nullptr) << length;
        EXPECT_EQ(FindByScan(registry, tail.c_str()), nullptr) << length;
    }
}

// Built without the fixture, from value-initialized tables and a null shell. With no entries at
// all, the lookup must still end with null for a word as well as for the empty word, and place 0
// must already be the empty place that ends a scan.
TEST(CapabilitiesIndex, AnEmptyRegistryFindsNothing) {
    const W1T_Registry empty{W1T_CommandTables{}};
    const W1T_Capabilities registry(empty, nullptr);
    EXPECT_EQ(registry.Find("Run"), nullptr);
    EXPECT_EQ(registry.Find(""), nullptr);
    EXPECT_EQ(registry.ShellCommand(0), nullptr);
}

// The text before the first dash loses its trailing blanks, is joined to the name with one blank,
// and is then filled to 24 characters before the dash and the rest follow. "Run filename" has 12
// characters and gets 12 blanks. "Sim a" has 5 and gets 19, and the second dash in "-b  - text" is
// left alone.
TEST(HelpLines, CommandsArePaddedToTheHelpColumn) {
    const std::vector<std::pair<Registered, std::string>> cases = {
        {{"Run", "filename             - Execute a script from file."},
         "Run filename            - Execute a script from file."},
        {{"Delay", "                    - Delay <Number of Milliseconds>"},
         "Delay                   - Delay <Number of Milliseconds>"},
        // A name and synopsis longer than the column are not padded.
        {{"Assert", "<var> <op> <var> <action> - Test variable against an expected result."},
         "Assert <var> <op> <var> <action> - Test variable against an expected result."},
        {{"SetAvailableRes", " - SetAvailableRes <chanName> <resources>"},
         "SetAvailableRes         - SetAvailableRes <chanName> <resources>"},
        // The first "-" decides, wherever it stands.
        {{"Sim", "a-b  - text"}, "Sim a                   -b  - text"},
        // Without a "-" the text stands as it is.
        {{"Plain", "no dash here  "}, "Plain no dash here  "},
    };
    for (const auto& [entry, line] : cases) {
        EXPECT_EQ(W1T_Capabilities::CommandHelpLine(entry.name, entry.help), line) << entry.name;
    }
}

// The padding counts the name alone, not the two blanks of indent. "CTses_Create" has 12
// characters and is filled with 12 blanks, then " - " follows. "CTadm_SetTargetServerLevel" has
// 26, so it gets no padding but is not cut either; its dash just moves to the right.
TEST(HelpLines, FunctionsFillTheirNameTo24Characters) {
    EXPECT_EQ(W1T_Capabilities::FunctionHelpLine("CTses_Create", "Create a new Session"),
              "  CTses_Create             - Create a new Session");
    EXPECT_EQ(
        W1T_Capabilities::FunctionHelpLine("CTadm_SetTargetServerLevel", "Changes the NXLS Servers running level"),
        "  CTadm_SetTargetServerLevel - Changes the NXLS Servers running level");
}

// For positive rows the expected values follow one pattern: one row less than the window, and
// three quarters of that, rounded down. A window of 50 gives 49 rows and 36, from 36.75. For 0 and
// -1 the pair is 24 and 15, which this pattern cannot produce, since 24 rows would give 18; those
// inputs have a fixed answer of their own.
TEST(HelpPaging, ThePageSizeFollowsTheWindow) {
    struct Case {
        int windowRows;
        PageSize page;
    };
    const std::vector<Case> cases = {{0, {24, 15}}, {-1, {24, 15}}, {25, {24, 18}}, {50, {49, 36}}, {5, {4, 3}}};
    for (const Case& c : cases) {
        const PageSize page = W1T_Capabilities::PageSizeFor(c.windowRows);
        EXPECT_EQ(page.rows, c.page.rows) << c.windowRows;
        EXPECT_EQ(page.threshold, c.page.threshold) << c.windowRows;
    }
}

// Two limits work together. Above the threshold, a break is due where the part of the name up to
// the underscore changes: CTadm_ to CT_ breaks at 19 lines but not at 18. Above rows - 3, here 21,
// it is due even inside a family. Names without an underscore are compared whole, so "Run" and
// "Runner" count as different families.
TEST(HelpPaging, PagesBreakWhereTheFamilyChangesOrBeforeTheScreenIsFull) {
    struct Case {
        const char* name;
        const char* next;
        int lineCount;
        bool due;
    };
    // A 25-row window: threshold 18, at the latest above 21 lines.
    const PageSize page = W1T_Capabilities::PageSizeFor(25);
    const std::vector<Case> cases = {
        {"CTadm_AddProfile", "CTadm_AddService", 19, false},
        {"CTadm_UpdateService", "CT_Initialize", 19, true},
        {"CTadm_UpdateService", "CT_Initialize", 18, false},
        {"CTadm_AddProfile", "CTadm_AddService", 21, false},
        {"CTadm_AddProfile", "CTadm_AddService", 22, true},
        {"Run", "Runner", 19, true},
        {"CTkvs_", "CTkvs_x", 20, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(W1T_Capabilities::PageBreakDue(c.name, c.next, c.lineCount, page), c.due)
            << c.name << " " << c.next << " " << c.lineCount;
    }
}

TEST_F(CapabilitiesTest, TheWholeListingByteForByte) {
    // A page of 1000 is larger than the listing, so no page break falls due and the remaining
    // pauses are the fixed ones. The result is the number of functions listed, not the number of
    // lines sent.
    EXPECT_EQ(registry.Help(&input, &output, "*", PageSize{1000, 1000}), static_cast<int>(kFunctionSection.size()));
    EXPECT_EQ(output.lines, WholeListing());
    // After the shell commands and after the resource commands it always pauses.
    const int afterShell = static_cast<int>(kBanner.size() + kShellSection.size());
    const int afterResources = afterShell + 2 + static_cast<int>(kResourceSection.size());
    EXPECT_EQ(output.pauses, (std::vector<int>{afterShell, afterResources}));
}

// The shell is given no output here; it uses the one passed to its constructor, which is the
// fixture's recorder. The pauses are left unchecked because the page size is not chosen by the
// test on this path.
TEST_F(CapabilitiesTest, TheShellListsItsOwnRegistry) {
    shell->CapabilitiesHelp("*");
    EXPECT_EQ(output.lines, WholeListing());
}

TEST_F(CapabilitiesTest, ListingPausesByPageAndStopsWhenTold) {
    struct Case {
        PageSize page;
        int stopAt;
        std::vector<int> pauses;  // lines sent before each pause
        std::size_t linesSent;
        int result;
    };
    // Each case stops at the latest at the pause behind the shell commands
    // (line 27), so that it holds whatever the later sections list.
    const std::vector<Case> cases = {
        // Threshold 15: past it after the 6th command (line 16).
        {{24, 15}, 1, {16}, 16, 0},
        {{24, 15}, 2, {16, 27}, 27, 0},
        // A 25-row window: threshold 18.
        {W1T_Capabilities::PageSizeFor(25), 2, {19, 27}, 27, 0},
        // Few rows: more than rows - 3 = 9 lines since the last pause.
        {{12, 20}, 3, {11, 21, 27}, 27, 0},
        {{12, 20}, 2, {11, 21}, 21, 0},
        // A large page: only the pause behind the section.
        {{100, 100}, 1, {27}, 27, 0},
    };
    for (const Case& c : cases) {
        // The cases share one recorder. Pauses are stored as positions in lines, and stopAt is
        // compared with the number of pauses so far, so leftovers from the previous case would
        // shift the positions and move the stop.
        output.lines.clear();
        output.pauses.clear();
        output.stopAt = c.stopAt;
        EXPECT_EQ(registry.Help(&input, &output, "*", c.page), c.result);
        EXPECT_EQ(output.pauses, c.pauses) << c.page.rows << "/" << c.page.threshold << " stop " << c.stopAt;
        EXPECT_EQ(output.lines.size(), c.linesSent) << c.page.rows << "/" << c.page.threshold;
    }
}

}  // namespace
