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

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

}  // namespace
