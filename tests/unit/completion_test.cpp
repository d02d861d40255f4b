// Tab completion: the word before the cursor completed from the command
// names (first word) or the variable names ("%" words later on), as a table
// of lines; then the completer over a real shell and its whole registry.

#include "commands/command_tables.h"
#include "shell/completion.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "shell/capabilities.h"
#include "shell/shell.h"
#include "shell/variables.h"

#include "ct_kvs.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kCommands = {"Assert",       "Assign",        "History",
                                            "CTses_Create", "CTses_Destroy", "CTkvs_Create"};
const std::vector<std::string> kVariables = {"%empty", "%count", "%Counter", "%s"};

struct Case {
    const char* line;
    std::size_t cursor;
    std::size_t start;
    const char* text;
    std::vector<std::string> choices;
};

std::ostream& operator<<(std::ostream& out, const Case& row) {
    return out << '"' << row.line << "\" at " << row.cursor;
}

class CompleteWordTable : public ::testing::TestWithParam<Case> {};

TEST_P(CompleteWordTable, GivesTheReplacementAndTheChoices) {
    const Case& row = GetParam();
    const LineCompletion got = CompleteWord(row.line, row.cursor, kCommands, kVariables);
    EXPECT_EQ(got.start, row.start);
    EXPECT_EQ(got.text, row.text);
    EXPECT_EQ(got.choices, row.choices);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CompleteWordTable,
    ::testing::Values(
        // One name fits: its own spelling, and a blank at the end of the line.
        Case{"CTses_Cr", 8, 0, "CTses_Create ", {}}, Case{"ctses_cr", 8, 0, "CTses_Create ", {}},
        Case{"  his", 5, 2, "History ", {}},
        // In the middle of the line no blank is added.
        Case{"CTses_Cr(%s)", 8, 0, "CTses_Create", {}},
        // Several fit: lengthened to what they share, else listed, sorted.
        Case{"As", 2, 0, "Ass", {}}, Case{"CTses_", 6, 0, "CTses_", {"CTses_Create", "CTses_Destroy"}},
        Case{"ct", 2, 0, "ct", {"CTkvs_Create", "CTses_Create", "CTses_Destroy"}},
        Case{"", 0, 0, "", {"Assert", "Assign", "CTkvs_Create", "CTses_Create", "CTses_Destroy", "History"}},
        // None fits: the word stays.
        Case{"Zap", 3, 0, "Zap", {}},
        // Variables in argument position, after blanks or call-form separators.
        Case{"View %e", 7, 5, "%empty ", {}}, Case{"CTses_Create(%e", 15, 13, "%empty ", {}},
        Case{"View %c", 7, 5, "%count", {}}, Case{"View %COUNTE", 12, 5, "%Counter ", {}},
        Case{"View %", 6, 5, "%", {"%count", "%Counter", "%empty", "%s"}},
        // A later word without "%" and a "%" word in first place complete nothing.
        Case{"View co", 7, 5, "co", {}}, Case{"%e", 2, 0, "%e", {}},
        // Inside a quoted string nothing is completed; after it, it is.
        Case{"Assign %s CTstring \"%e", 22, 20, "%e", {}}, Case{"Assign %s CTstring \"a\\\" %e", 26, 24, "%e", {}},
        Case{"Assign %s CTstring \"a\" %e", 25, 23, "%empty ", {}},
        // A cursor past the end counts as the end.
        Case{"Hist", 99, 0, "History ", {}}));

// A sink that keeps quiet, for the shell built here.
class QuietOutput : public W1T_Output {
public:
    unsigned StdOutAndStandardLog(const char* /*text*/, long /*newline*/) override { return 1; }
};

class ShellCompletion : public ::testing::Test {
protected:
    ShellCompletion() { SetLogging(nullptr, nullptr); }
    W1T_Input input;
    QuietOutput output;
    W1T_Shell shell{KalderRegistry(), &input, &output, "Quit"};
    W1T_Completer completer{&shell};
};

TEST_F(ShellCompletion, NamesEveryRegisteredInstructionInRegistrationOrder) {
    const std::vector<std::string>& names = completer.CommandNames();
    ASSERT_EQ(names.size(), kShellCommandCount + kResourceCommandCount +
                                kFunctionCount);
    EXPECT_EQ(names.front(), "Assert");
    EXPECT_EQ(names[kShellCommandCount], "BufferSignals");
    EXPECT_EQ(names.back(), "CTtran_Initialize");
    // Every name, typed in lower case, completes to itself or is one of the choices.
    for (const std::string& name : names) {
        std::string typed = name;
        for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const LineCompletion got = completer.Complete(typed, typed.size());
        const bool listed = std::find(got.choices.begin(), got.choices.end(), name) != got.choices.end();
        EXPECT_TRUE(got.text == name + " " || listed) << name << " gave " << got.text;
    }
}

TEST_F(ShellCompletion, CompletesTheFunctionAndTheVariablesOfTheTableAsTheyAreNow) {
    EXPECT_EQ(completer.Complete("CTses_Cr", 8).text, "CTses_Create ");
    EXPECT_EQ(completer.Complete("View %ab", 8).text, "%ab");
    shell.GetVarTab()->NewVariable("%abc", CTkvs_valtypInt);
    EXPECT_EQ(completer.Complete("View %ab", 8).text, "%abc ");
    EXPECT_EQ(completer.VariableNames(), (std::vector<std::string>{"%empty", "%abc"}));
    shell.GetVarTab()->RemoveVariable("%abc");
    EXPECT_EQ(completer.Complete("View %ab", 8).text, "%ab");
}

// The words a test hands the completer for each kind, and the kinds it was
// asked for.
struct TestWords {
    std::vector<W1T_ArgumentKind_e> asked;
    std::vector<std::string> operator()(W1T_ArgumentKind_e kind) {
        asked.push_back(kind);
        switch (kind) {
            case Arg_Symbol:
                return {"Sd_keySignals", "Sim_cmdPlay", "Sim_cmdRecord", "CTerr_BadArgument"};
            case Arg_Mode:
                return {"SYNC", "ASYNC"};
            case Arg_Action:
                return {"continue", "quit"};
            case Arg_Channel:
                return {"Chan1", "Chan2"};
            case Arg_Resource:
                return {"player", "recorder"};
            case Arg_ResourceState:
                return {"idle", "active", "paused"};
            case Arg_OperatingMode:
                return {"Automated", "Interactive"};
            default:
                return {};
        }
    }
};

// A line typed up to its end, and what Tab makes of its last word.
struct Completed {
    const char* line;
    const char* text;
    std::vector<std::string> choices;
};

void ExpectCompletions(const W1T_Completer& completer, const std::vector<Completed>& rows) {
    for (const Completed& row : rows) {
        const std::string line = row.line;
        const LineCompletion got = completer.Complete(line, line.size());
        EXPECT_EQ(got.text, row.text) << line;
        EXPECT_EQ(got.choices, row.choices) << line;
    }
}

class ArgumentCompletion : public ::testing::Test {
protected:
    ArgumentCompletion() { SetLogging(nullptr, nullptr); }
    W1T_Input input;
    QuietOutput output;
    W1T_Shell shell{KalderRegistry(), &input, &output, "Quit"};
    std::shared_ptr<TestWords> words = std::make_shared<TestWords>();
    W1T_Completer completer{&shell, [w = words](W1T_ArgumentKind_e kind) { return (*w)(kind); }};
};

TEST_F(ArgumentCompletion, EachArgumentFromTheWordsOfWhatItTakes) {
    ExpectCompletions(completer, {
        // A key of a function, in either form of a line.
        {"CTkvs_PutString %k Sd_keySig", "Sd_keySignals ", {}},
        {"CTkvs_PutString(%k,sd_key", "Sd_keySignals ", {}},
        // The mode of a call.
        {"CTses_Create(%s,\"\",0,%empty,%t,as", "ASYNC ", {}},
        // The simulator commands: channel, action, command symbol, resource, state, mode.
        {"GetState ch", "Chan", {}},
        {"GetState Chan", "Chan", {"Chan1", "Chan2"}},
        {"WaitCmd Chan2 2000 q", "quit ", {}},
        {"WaitCmd Chan2 2000 quit Sim_cmdP", "Sim_cmdPlay ", {}},
        {"WaitRes Chan2 300 continue pl", "player ", {}},
        {"WaitRes Chan2 300 continue player p", "paused ", {}},
        {"SetOperatingMode Chan2 aut", "Automated ", {}},
        {"SetAvailableRes Chan2 rec", "recorder ", {}},
        {"Assert %a == %b co", "continue ", {}},
        // A position of no given kind: a symbol (Succeed's qualifier).
        {"Succeed Chan2 Sim_cmdR", "Sim_cmdRecord ", {}},
        // A shortened command name is its command.
        {"Cmd Chan1 10 continue Sim_cmdP", "Sim_cmdPlay ", {}},
        // Variables wherever a "%" word stands; a variable-only place offers them.
        {"WaitCmd %e", "%empty ", {}},
        {"Assign %e", "%empty ", {}},
    });
}

TEST_F(ArgumentCompletion, AtAnArgumentPromptTheAnswerIsThatArgument) {
    {
        const W1T_CompletionPromptScope prompting(Arg_Mode);
        EXPECT_EQ(completer.Complete("SY", 2).text, "SYNC ");
        // Not a command word, though it stands first.
        EXPECT_EQ(completer.Complete("CTses_Cr", 8).text, "CTses_Cr");
        EXPECT_EQ(completer.Complete("%em", 3).text, "%empty ");
        {
            const W1T_CompletionPromptScope inner(Arg_Channel);
            EXPECT_EQ(completer.Complete("Chan2", 5).text, "Chan2 ");
        }
        EXPECT_EQ(completer.Complete("AS", 2).text, "ASYNC ");
    }
    EXPECT_EQ(W1T_CompletionPromptScope::Current(), std::nullopt);
    EXPECT_EQ(completer.Complete("CTses_Cr", 8).text, "CTses_Create ");
}

TEST_F(ArgumentCompletion, ChannelsAreAskedForOnlyWhereAChannelStands) {
    completer.Complete("CTkvs_PutString %k Sd_k", 23);
    completer.Complete("View %e", 7);
    EXPECT_EQ(words->asked, (std::vector<W1T_ArgumentKind_e>{Arg_Symbol}));
    completer.Complete("GetState C", 10);
    EXPECT_EQ(words->asked, (std::vector<W1T_ArgumentKind_e>{Arg_Symbol, Arg_Channel}));
}

TEST_F(ArgumentCompletion, RunCompletesScriptsAndWriteFiles) {
    const TempFolder folder;
    std::filesystem::create_directories("examples/deeper");
    for (const char* name : {"example_one.sim", "examples/inbound_call.sim", "examples/notes.txt", "other.txt",
                             ".hidden.sim"}) {
        TempFolder::Write(name, "");
    }
    ExpectCompletions(completer, {
        // Scripts without their .sim, and folders, which are completed into.
        {"Run exa", "example", {}},
        {"Run example", "example", {"example_one", "examples/"}},
        {"Run example_", "example_one ", {}},
        {"Run examples", "examples/", {}},
        {"Run examples/", "examples/", {"examples/deeper/", "examples/inbound_call"}},
        {"Run examples/in", "examples/inbound_call ", {}},
        {"Run .h", ".hidden ", {}},
        // Write: any file.
        {"Write oth", "other.txt ", {}},
        {"Write examples/n", "examples/notes.txt ", {}},
        {"Write nosuch/x", "nosuch/x", {}},
    });
    // At Run's prompt too.
    const W1T_CompletionPromptScope prompting(Arg_ScriptName);
    EXPECT_EQ(completer.Complete("example_", 8).text, "example_one ");
}

}  // namespace
