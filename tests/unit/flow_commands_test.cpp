/*
 * Drives the shell's flow commands with scripted input and a capturing output, and checks both
 * what they answer and what they show. Some tests build a command object on the fixture's shell
 * and execute a single line; others type whole lines at the top-level shell, so that a loop is
 * recorded and then replayed. Hooks on the typed, shown or echoed text raise an interrupt at a
 * chosen moment. The interrupt state is shared by the process, so the fixture clears it before and
 * after a test.
 */
#include "commands/flow_commands.h"

#include "commands/command_tables.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "shell/interrupt.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "test_shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A typed input: the given lines, then the end of input. A prompt is answered
// by the next line, as at the console.
class LinesInput : public W1T_Input {
public:
    // The line is copied into the inherited buffer, cut to its size if need be, and the hook runs
    // after the copy but before the shell gets the line. An interrupt raised there is already
    // pending when the shell looks at the line. The hook must leave the list of lines alone, since
    // it holds a reference into it.
    char* GetLine(long /*promptFlag*/) override {
        if (next >= lines.size()) return nullptr;
        const std::string& line = lines[next++];
        std::snprintf(lineBuffer, sizeof lineBuffer, "%s", line.c_str());
        if (onLine) onLine(line);
        return lineBuffer;
    }
    // Draws on the same lines as GetLine, so a prompt uses up one of them. An empty line and the
    // end of input both answer as no item.
    std::optional<std::string> PromptForItem(const char*, const char*, const char*) override {
        const char* line = GetLine(0);
        if (line == nullptr || line[0] == '\0') return std::nullopt;
        return std::string(line);
    }

    std::vector<std::string> lines;
    std::size_t next = 0;
    std::function<void(const std::string&)> onLine;
};

// Occurrences are counted without overlap, because the search resumes behind the part just found:
// "aaaa" holds "aa" twice. The part must not be empty, or the search would stay in one place.
int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// On's listing opens with this line, so counting it in the output counts how often On listed. The
// hooks further down get the text without its line break.
const std::string kListingHead = "Current settings are...\n";

class FlowCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearInterrupt();
        // The shell works on the fixture's own input and output, so both must outlive it; TearDown
        // drops the shell first.
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
    }
    void TearDown() override {
        shell.reset();
        ClearInterrupt();
    }

    // Executes the line with the command and answers what it showed.
    std::string Execute(W1T_Instruction& command, const char* line, Exec_e mode = Exec_Run) {
        // Execute takes a writable buffer, hence the copy of the literal.
        std::string copy(line);
        lastResult = command.Execute(copy.data(), mode);
        return output.Take();
    }
    // Types the lines at the top-level shell and answers what was shown.
    std::string Type(std::vector<std::string> lines) {
        input.lines = std::move(lines);
        // Starting again at the first line lets one test type several runs into the same shell.
        input.next = 0;
        lastResult = shell->Run(Exec_Run);
        return output.Take();
    }

    LinesInput input;
    CapturingOutput output;
    std::unique_ptr<W1T_Shell> shell;
    W1T_EndResult_e lastResult = W1T_Continue;
    // For a hook that must raise its interrupt once and not again at a later match.
    bool interrupted = false;
};

// ---------------------------------------------------------------------------
// WhatAction

TEST(WhatActionTest, OnlyAWordBeginningWithQuitQuits) {
    struct Case {
        const char* word;
        W1T_EndResult_e action;
    };
    // The first four letters decide, in upper or lower case: "Quitting" and "qUiT!" begin with
    // them, "qui" is one short, and " quit" and "ContinueQuit" have something in front. What isn't
    // a quit continues, a null word included.
    const Case cases[] = {
        {"quit", W1T_Quit},         {"QUIT", W1T_Quit},         {"Quitting", W1T_Quit},
        {"qUiT!", W1T_Quit},        {"qui", W1T_Continue},      {" quit", W1T_Continue},
        {"Continue", W1T_Continue}, {"continue", W1T_Continue}, {"ContinueQuit", W1T_Continue},
        {"Abort", W1T_Continue},    {"", W1T_Continue},         {nullptr, W1T_Continue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WhatAction(c.word), c.action) << (c.word != nullptr ? c.word : "(none)");
    }
}

// ---------------------------------------------------------------------------
// The quit report and the loop count reading

TEST(OnQuitTextTest, NamesTheStatusOrUnknown) {
    struct Case {
        unsigned long status;
        const char* text;
    };
    // Codes 0 to 6 have a name of their own; the two codes beyond them, up to the largest the type
    // holds, fall back to UNKNOWN.
    const Case cases[] = {
        {0, "ON STARTED QUIT occured..."},
        {1, "ON OK QUIT occured..."},
        {2, "ON WARNING QUIT occured..."},
        {3, "ON FAIL QUIT occured..."},
        {4, "ON FATAL QUIT occured..."},
        {5, "ON TIMEOUT QUIT occured..."},
        {6, "ON DESTROY QUIT occured..."},
        {99, "ON UNKNOWN QUIT occured..."},
        {std::numeric_limits<unsigned long>::max(), "ON UNKNOWN QUIT occured..."},
    };
    for (const Case& c : cases) EXPECT_EQ(OnQuitText(c.status), c.text) << c.status;
}

// Blanks, one sign and then digits are read, up to the first character that doesn't fit: "  \t+7x"
// gives 7, "0x10" stops at the x and gives 0, and "- 5" gives 0 because no digit follows the sign.
// Values beyond 32 bits are held at the nearer limit, so 2147483648 becomes 2147483647 and doesn't
// wrap to a negative count.
TEST(LoopCountValueTest, ReadsTheLeadingDecimalValueWithoutOverflow) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"3", 3},
        {"2abc", 2},
        {"  \t+7x", 7},
        {"-4", -4},
        {"0", 0},
        {"x", 0},
        {"", 0},
        {"+", 0},
        {"- 5", 0},
        {"0x10", 0},
        {"007", 7},
        {"2147483647", kMax},
        {"2147483648", kMax},           // 2^31
        {"9223372036854775808", kMax},  // 2^63
        {"99999999999999999999999999999999", kMax},
        {"-2147483648", kMin},
        {"-9223372036854775809", kMin},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LoopCountValue(c.text), c.value) << (c.text != nullptr ? c.text : "(none)");
}

// ---------------------------------------------------------------------------
// On and its actions

TEST_F(FlowCommandsTest, ActionAnswersTheStoredActionAndReportsAQuit) {
    W1T_OnCmd on(shell.get());
    // A new On command continues on every status, and a continue is silent: the report is written
    // for a quit alone.
    for (unsigned long status = 0; status <= 6; ++status) EXPECT_EQ(on.Action(status), W1T_Continue) << status;
    EXPECT_EQ(output.Take(), "");

    Execute(on, "On Fail Quit");
    Execute(on, "On CT_statusTimeout quit");
    // Action writes its report as a side effect, so the output is taken after each quit to keep
    // the two reports apart.
    EXPECT_EQ(on.Action(3), W1T_Quit);
    EXPECT_EQ(output.Take(), "ON FAIL QUIT occured...\n");
    EXPECT_EQ(on.Action(5), W1T_Quit);
    EXPECT_EQ(output.Take(), "ON TIMEOUT QUIT occured...\n");
    EXPECT_EQ(on.Action(1), W1T_Continue);
    EXPECT_EQ(on.Action(4), W1T_Continue);
    EXPECT_EQ(output.Take(), "");

    Execute(on, "On Fail Continue");
    EXPECT_EQ(on.Action(3), W1T_Continue);
    EXPECT_EQ(output.Take(), "");
}

TEST_F(FlowCommandsTest, ActionForACodeWithoutAConditionIsAlwaysContinue) {
    W1T_OnCmd on(shell.get());
    for (const char* condition : {"OK", "Started", "Warning", "Timeout", "Fail", "Fatal"}) {
        Execute(on, (std::string("On ") + condition + " quit").c_str());
    }
    for (unsigned long status = 0; status <= 5; ++status) EXPECT_EQ(on.Action(status), W1T_Quit) << status;
    // The six quits above each wrote a report; they are dropped here so that the last check sees
    // the unknown codes alone.
    output.Take();
    // Status 6 has a name in the quit report but no condition in On, so it can't be set to quit.
    EXPECT_EQ(on.Action(6), W1T_Continue);
    EXPECT_EQ(on.Action(99), W1T_Continue);
    EXPECT_EQ(on.Action(std::numeric_limits<unsigned long>::max()), W1T_Continue);
    EXPECT_EQ(output.Take(), "");
}

TEST_F(FlowCommandsTest, OnListsTheSixSettingsInItsOrder) {
    W1T_OnCmd on(shell.get());
    Execute(on, "On timeout QUIT");
    // The listing has an order of its own, by status code 1, 0, 2, 5, 3, 4, and labels the timeout
    // with CTses_status where the others have CT_status.
    EXPECT_EQ(Execute(on, "On"), kListingHead +
                                     "   CT_statusOK         Continue\n"
                                     "   CT_statusStarted    Continue\n"
                                     "   CT_statusWarning    Continue\n"
                                     "   CTses_statusTimeout Quit\n"
                                     "   CT_statusFail       Continue\n"
                                     "   CT_statusFatal      Continue\n");
    EXPECT_EQ(lastResult, W1T_Continue);
    // One argument alone lists too.
    EXPECT_EQ(Count(Execute(on, "On Fail"), kListingHead), 1);
}

TEST_F(FlowCommandsTest, OnReadsConditionsAsStatusWords) {
    struct Case {
        const char* line;
        unsigned long status;  // the code whose action the line sets to Quit; 99 for none
        const char* shown;
    };
    // A condition may be written with or without the CT_status prefix and in a longer form such as
    // "Warnings". The label CTses_statusTimeout from the listing isn't accepted as input, nor is a
    // number. "Abort" is taken without a message but isn't a quit, so the action stays Continue.
    const Case cases[] = {
        {"On ok quit", 1, ""},
        {"On CT_statusOK quit", 1, ""},
        {"On STARTED quit", 0, ""},
        {"On Warnings quit", 2, ""},
        {"On Failed quit", 3, ""},
        {"On fatal quit", 4, ""},
        {"On Timeout quit", 5, ""},
        {"On CTses_statusTimeout quit", 99, "Don't understand status condition!\n"},
        {"On Destroy quit", 99, "Don't understand status condition!\n"},
        {"On 3 quit", 99, "Don't understand status condition!\n"},
        {"On Fail Abort", 99, ""},
    };
    for (const Case& c : cases) {
        // A new command for each line, so a quit set by the line before can't show up in this one.
        W1T_OnCmd on(shell.get());
        EXPECT_EQ(Execute(on, c.line), c.shown) << c.line;
        EXPECT_EQ(lastResult, W1T_Continue) << c.line;
        for (unsigned long status = 0; status <= 5; ++status) {
            // With 99 the comparison matches no status, so all six must still continue.
            EXPECT_EQ(on.Action(status), status == c.status ? W1T_Quit : W1T_Continue) << c.line << " " << status;
        }
        // The quit just asked for left a report; without this it would be counted as shown by the
        // next line.
        output.Take();
    }
}

TEST_F(FlowCommandsTest, OnWhileABodyIsRecordedChangesNothing) {
    W1T_OnCmd on(shell.get());
    EXPECT_EQ(Execute(on, "On Fail Quit", Exec_NoRun), "");
    EXPECT_EQ(Execute(on, "On", Exec_NoRun), "");
    EXPECT_EQ(on.Action(3), W1T_Continue);
}

// ---------------------------------------------------------------------------
// Quit, Exit and Next

TEST_F(FlowCommandsTest, QuitAndExitStopInEveryMode) {
    W1T_QuitCmd quit(shell.get());
    W1T_ExitCmd exit(shell.get());
    for (Exec_e mode : {Exec_Run, Exec_NoRun}) {
        EXPECT_EQ(Execute(quit, "Quit", mode), "");
        EXPECT_EQ(lastResult, W1T_Stop);
        EXPECT_EQ(Execute(exit, "Exit now", mode), "");
        EXPECT_EQ(lastResult, W1T_Stop);
    }
    // The two commands were echoed in both modes, which makes four entries, and entry 0 is the
    // newest. An echo is the name, a blank, the arguments and a blank, so a bare "Quit" ends in
    // two blanks.
    EXPECT_EQ(output.GetNumHistoryEntries(), 4);
    EXPECT_STREQ(output.GetHistoryEntry(0), "Exit now ");
    EXPECT_STREQ(output.GetHistoryEntry(3), "Quit  ");
}

TEST_F(FlowCommandsTest, NextOutsideALoopIsRefusedInsideOneEndsThePass) {
    W1T_NextCmd next(shell.get());
    EXPECT_EQ(Execute(next, "Next"), "There is no matching 'For' for this 'Next' - ignoring\n");
    EXPECT_EQ(lastResult, W1T_Quit);

    W1T_Input loopInput;
    // Built on the top-level shell with an input of its own, this one counts as a loop's shell,
    // and Next is accepted in it.
    W1T_Shell loop(*shell, &loopInput, &output, 1, "StopShell");
    W1T_NextCmd nested(&loop);
    EXPECT_EQ(Execute(nested, "Next"), "");
    EXPECT_EQ(lastResult, W1T_Continue);
}

// ---------------------------------------------------------------------------
// For, through the top-level shell

TEST_F(FlowCommandsTest, ALoopReplaysItsBodyCountTimesAndLogsItOnce) {
    // On is typed once and shown three times, yet the history gets one entry for each typed line:
    // replayed passes are not logged.
    const std::string shown = Type({"For 3", "On", "Next"});
    EXPECT_EQ(Count(shown, kListingHead), 3);
    EXPECT_EQ(lastResult, W1T_Stop);
    ASSERT_EQ(output.GetNumHistoryEntries(), 3);
    EXPECT_STREQ(output.GetHistoryEntry(2), "For 3 ");
    EXPECT_STREQ(output.GetHistoryEntry(1), "On  ");
    EXPECT_STREQ(output.GetHistoryEntry(0), "Next  ");
    // The lock counts are back: the next echo is kept.
    EXPECT_EQ(output.StandardLoggingIsOn(), 1);
    EXPECT_EQ(output.HistoryLoggingIsOn(), 1);
}

TEST_F(FlowCommandsTest, AnInterruptedPassEndsTheLoop) {
    output.onShow = [](const std::string& text) {
        if (text == "Current settings are...") RaiseInterrupt();
    };
    // 2^31 and 2^63 are held at the largest signed 32-bit count; the
    // interrupt in the first pass ends the loop all the same.
    for (const char* count : {"For 3", "For 2147483648", "For 9223372036854775808"}) {
        // The same shell is used for all three counts, so a flag or lock left over from one loop
        // would spoil the next. The listing under way is still finished, which is why one heading
        // is found and not none.
        const std::string shown = Type({count, "On", "Next"});
        EXPECT_EQ(Count(shown, kListingHead), 1) << count;
        EXPECT_EQ(exceptionReceived.load(), 0) << count;
        EXPECT_EQ(output.StandardLoggingIsOn(), 1);
        EXPECT_EQ(output.HistoryLoggingIsOn(), 1);
    }
}

TEST_F(FlowCommandsTest, AnInterruptInAnInnerLoopEndsTheOuterLoopToo) {
    output.onShow = [](const std::string& text) {
        if (text == "Current settings are...") RaiseInterrupt();
    };
    // Undisturbed, this would list 3 * (3 + 1) = 12 times: three listings in the inner loop and
    // one behind it, in each outer pass. The one listing shows that the inner loop's end also
    // reached the outer loop.
    const std::string shown = Type({"For 3", "For 3", "On", "Next", "On", "Next"});
    EXPECT_EQ(Count(shown, kListingHead), 1);
    EXPECT_EQ(exceptionReceived.load(), 0);
}

TEST_F(FlowCommandsTest, AnInterruptWhileTheBodyIsTypedDropsTheLoop) {
    input.onLine = [](const std::string& line) {
        if (line == "On") RaiseInterrupt();
    };
    const std::string shown = Type({"For 2", "On", "Next"});
    // Nothing replayed; the Next after the dropped recording is a stray one.
    EXPECT_EQ(Count(shown, kListingHead), 0);
    EXPECT_EQ(Count(shown, "There is no matching 'For' for this 'Next' - ignoring\n"), 1);
    EXPECT_EQ(exceptionReceived.load(), 0);
}

// The first loop would list four times if the failed check didn't cut each pass short, and once if
// it ended the whole loop. In the second, Quit takes the place of Next and no Next is typed.
TEST_F(FlowCommandsTest, WithoutAnInterruptEveryPassRunsWhateverThePassBeforeAnswered) {
    // A failed check ends each pass with a quit, before the second listing;
    // the next pass still runs.
    EXPECT_EQ(Count(Type({"For 2", "On", "Assert 1 == 2 quit", "On", "Next"}), kListingHead), 2);
    // A Quit ends the recording and then each pass.
    EXPECT_EQ(Count(Type({"For 2", "On", "Quit"}), kListingHead), 2);
}

TEST_F(FlowCommandsTest, AnInterruptedScriptEndsTheLoopThatRunsIt) {
    TempFolder folder;
    // Each run of the script adds one line to its error log.
    TempFolder::Write("s.sim", "Assert 1 == 2 continue\nAssert 1 == 2 continue\n");
    // The flag limits the hook to the first matching echo, so the loop can't owe its end to a
    // second interrupt in a later pass. Three full passes would have left six lines in the error
    // log.
    output.onEcho = [this](const std::string& text) {
        if (text == "Run s " && !interrupted) {
            interrupted = true;
            RaiseInterrupt();
        }
    };
    Type({"For 3", "Run s", "Next"});
    // The script ended after its first line, and no further pass ran.
    EXPECT_EQ(TempFolder::Read("s.sim.err"), "Check - Test Failed\n");
    EXPECT_EQ(exceptionReceived.load(), 0);
}

// ---------------------------------------------------------------------------
// Run: the nesting bound, and every file closed again

int OpenFileDescriptors() {
    int count = 0;
    // The listing itself holds a descriptor open while it is read. It is counted in both readings
    // and so cancels out of the comparison.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST_F(FlowCommandsTest, AScriptThatRunsItselfStopsAtTheBoundAndClosesEveryFile) {
    if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no descriptor listing on this system";
    TempFolder folder;
    TempFolder::Write("self.sim", "Run self\n");
    const int before = OpenFileDescriptors();
    std::string line = "Run self";
    EXPECT_EQ(shell->ExecuteSingleCommand(line.data(), Exec_Run), W1T_Quit);
    EXPECT_EQ(OpenFileDescriptors(), before);
    // The depth is kept for the whole process, so a level not given back would bring later scripts
    // closer to the bound.
    EXPECT_EQ(W1T_RunCmd::ScriptDepth(), 0);
    // The deeper levels report to their own script sinks; this shell sees
    // the outermost failure only.
    EXPECT_EQ(output.Take(), "Script execution failed - \"self.sim\" on line 1.\n");
}

}  // namespace
