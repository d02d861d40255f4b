/*
 * Drives the timer, delay, view, check and assign commands one line at a time and compares the
 * text they show, and where it matters the result they return. The fixture builds a shell over a
 * capturing sink; Run executes a line on a command object and takes the text it left there.
 * Commands work on the variables in the shell's table, which the tests also fill directly. Timer
 * tests put a settable calendar in place of the host clock before a timer is made, because a timer
 * counts from its construction.
 */
#include "commands/utility_commands.h"

#include "commands/command_tables.h"
#include "ct_kvs.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "platform/host/host_clock.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "values/conversions.h"
#include "test_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class UtilityCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit"); }
    void TearDown() override { shell.reset(); }

    // Executes the line with the command and answers what it showed.
    std::string Run(W1T_Instruction& command, const char* line, Exec_e mode = Exec_Run) {
        // Execute gets a writable copy, so the literal is not touched. Take empties the sink, so
        // text from one command cannot turn up in the expectation for the next.
        std::string copy(line);
        lastResult = command.Execute(copy.data(), mode);
        return output.Take();
    }
    W1T_VariablesTable& Table() { return *shell->GetVarTab(); }

    W1T_Input input;
    CapturingOutput output;
    std::unique_ptr<W1T_Shell> shell;
    W1T_EndResult_e lastResult = W1T_Continue;
};

// ---------------------------------------------------------------------------
// Timer, on a calendar the test moves

// The calendar the timers read in these tests, put in place as the host's
// clock; its ticks stand still.
std::int64_t fakeNow = 0;
class FakeCalendar : public HostClockOverride {
public:
    std::uint32_t TickCount() override { return 0; }
    void Sleep(std::uint32_t /*milliseconds*/) override {}
    std::int64_t CalendarTime() override { return fakeNow; }
};

class TimerTest : public UtilityCommandsTest {
protected:
    // The calendar has to be in place, and at 1000, before a test constructs its timer: that
    // moment becomes the first start. The base SetUp is hidden by this one and so is called by
    // hand.
    void SetUp() override {
        SetHostClockOverride(&calendar);
        fakeNow = 1000;
        UtilityCommandsTest::SetUp();
    }
    // The override is cleared after the shell is gone but before the fixture dies: it is the
    // address of a member, which would dangle in later tests.
    void TearDown() override {
        UtilityCommandsTest::TearDown();
        SetHostClockOverride(nullptr);
    }

    FakeCalendar calendar;
};

TEST_F(TimerTest, TimerBeforeAnyStartCountsFromItsConstruction) {
    W1T_TimerCmd timer(shell.get());
    EXPECT_EQ(Run(timer, "Timer"), "0 seconds\n");
    fakeNow = 1042;
    EXPECT_EQ(Run(timer, "Timer"), "42 seconds\n");
    EXPECT_EQ(Run(timer, "Timer Display"), "42 seconds\n");
}

// Started at 1010 and stopped at 1020, the timer shows 10 however late it is read. The second stop
// at 5000 moves the end but keeps the start, giving 5000 - 1010 = 3990.
TEST_F(TimerTest, TimerStartRestartsAndStopFixesTheShownValue) {
    W1T_TimerCmd timer(shell.get());
    fakeNow = 1010;
    EXPECT_EQ(Run(timer, "Timer Start"), "");
    EXPECT_EQ(Run(timer, "Timer"), "0 seconds\n");
    fakeNow = 1013;
    EXPECT_EQ(Run(timer, "Timer"), "3 seconds\n");
    fakeNow = 1020;
    EXPECT_EQ(Run(timer, "Timer stop"), "");
    fakeNow = 1090;
    EXPECT_EQ(Run(timer, "Timer"), "10 seconds\n");
    fakeNow = 5000;
    EXPECT_EQ(Run(timer, "Timer"), "10 seconds\n");
    // A second Stop takes the stop time again.
    EXPECT_EQ(Run(timer, "Timer Stop"), "");
    EXPECT_EQ(Run(timer, "Timer"), "3990 seconds\n");
    // A new Start runs again.
    EXPECT_EQ(Run(timer, "Timer START"), "");
    fakeNow = 5007;
    EXPECT_EQ(Run(timer, "Timer"), "7 seconds\n");
}

// Start and stop both fall on 2000. Being stopped must not be inferred from a stop time that
// differs from the start, or the display at 2500 would show 500.
TEST_F(TimerTest, TimerStoppedInTheSecondOfItsStartStaysStopped) {
    W1T_TimerCmd timer(shell.get());
    fakeNow = 2000;
    Run(timer, "Timer Start");
    Run(timer, "Timer Stop");
    fakeNow = 2500;
    EXPECT_EQ(Run(timer, "Timer"), "0 seconds\n");
}

TEST_F(TimerTest, TimerActionsAreReadByTheirBeginnings) {
    struct Case {
        const char* line;
        std::int64_t at;
        const char* shown;
    };
    // The rows run in order on one timer, so a row depends on those before it: started at 1100, it
    // shows 5 at 1105, is stopped at 1108 and stays at 8.
    const Case cases[] = {
        {"Timer StartNow", 1100, ""},  // begins with Start
        {"Timer whatever", 1105, "5 seconds\n"},
        {"Timer Stopped", 1108, ""},         // begins with Stop
        {"Timer Sta", 1200, "8 seconds\n"},  // too short for Start: a display
        {"Timer sto", 1300, "8 seconds\n"},  // too short for Stop: a display
    };
    W1T_TimerCmd timer(shell.get());
    for (const Case& c : cases) {
        fakeNow = c.at;
        EXPECT_EQ(Run(timer, c.line), c.shown) << c.line;
    }
}

// In Exec_NoRun mode the start at 1050 must be dropped, not just silent: the later display counts
// from construction, 1060 - 1000 = 60, where an obeyed start would give 10.
TEST_F(TimerTest, TimerWhileALoopBodyIsRecordedDoesNothing) {
    W1T_TimerCmd timer(shell.get());
    fakeNow = 1050;
    EXPECT_EQ(Run(timer, "Timer Start", Exec_NoRun), "");
    EXPECT_EQ(Run(timer, "Timer", Exec_NoRun), "");
    fakeNow = 1060;
    EXPECT_EQ(Run(timer, "Timer"), "60 seconds\n");
}

TEST_F(TimerTest, TimerCountsAcrossTheWrapOfThe32BitSeconds) {
    // The timer starts at 2147483646 and is read at 2147483651, past the largest signed 32-bit
    // value; the difference must still come out as 5.
    fakeNow = std::numeric_limits<std::int32_t>::max() - 1;
    W1T_TimerCmd timer(shell.get());
    fakeNow += 5;
    EXPECT_EQ(Run(timer, "Timer"), "5 seconds\n");
}

// ---------------------------------------------------------------------------
// Delay

TEST(DelayMilliseconds, TextIsReadAsABoundedDecimalCount) {
    const std::uint32_t bound = W1T_DelayCmd::kMaxDelayMilliseconds;
    struct Case {
        const char* text;
        std::uint32_t milliseconds;
    };
    // Digits are read until the first character that is not one, so 0x10 gives 0. Negative counts
    // become 0, and large ones stop at the bound instead of wrapping: 4294967296 cut to 32 bits
    // would be no delay.
    const Case cases[] = {
        {"0", 0},
        {"250", 250},
        {"+7", 7},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-5", 0},
        {"-0", 0},
        {"--5", 0},
        {"0x10", 0},
        {"86400000", bound},
        {"86400001", bound},
        {"4294967295", bound},
        {"4294967296", bound},
        {"99999999999999999999999999", bound},
        {"-99999999999999999999999999", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(W1T_DelayCmd::Milliseconds(c.text), c.milliseconds) << c.text;
    EXPECT_EQ(W1T_DelayCmd::Milliseconds(nullptr), 0u);
    EXPECT_EQ(bound, 86400000u);
}

// Uses the plain fixture, as the fake calendar's Sleep would not wait. Taken as unsigned 32-bit,
// -5 would mean about 49 days. The real sleep is checked from below, since a sleep may overrun.
TEST_F(UtilityCommandsTest, DelaySleepsTheCountAndReturnsAtOnceForNoCount) {
    W1T_DelayCmd delay(shell.get());
    using Clock = std::chrono::steady_clock;
    for (const char* line : {"Delay -5", "Delay abc", "Delay 0", "Delay -99999999999"}) {
        const auto before = Clock::now();
        EXPECT_EQ(Run(delay, line), "");
        EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(500)) << line;
    }
    const auto before = Clock::now();
    Run(delay, "Delay 60");
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(60));
}

// ---------------------------------------------------------------------------
// View, Assert and Assign at their bounds

// A set whose text runs to many thousand characters.
CTkvs_ct LongSet(int entries) {
    // Keys run upward from Kvs_keyStart + 16 with the same 60-character text, so two sets of equal
    // size give equal texts and a smaller one lacks just the last entries.
    CTkvs_ct set = 0;
    CTerror error = 0;
    CTkvs_Create(&set, &error);
    const std::string text(60, 'v');
    for (int i = 0; i < entries; ++i) {
        CTkvs_PutString(set, Kvs_keyStart + 16 + static_cast<CTkey>(i), text.c_str(), &error);
    }
    return set;
}

W1T_Variable* SetVariable(W1T_VariablesTable& table, const char* name, CTkvs_ct set) {
    W1T_Variable* variable = table.NewVariable(name, CTkvs_valtypKVSet);
    std::memcpy(variable->GetPtr(), &set, sizeof set);
    return variable;
}

TEST_F(UtilityCommandsTest, ViewHoldsAValueTextTo4095Characters) {
    const CTkvs_ct set = LongSet(200);
    SetVariable(Table(), "%big", set);
    std::vector<char> whole(100000, '\0');
    KVS2Str(set, whole.data(), static_cast<int>(whole.size()));
    ASSERT_GT(std::strlen(whole.data()), 5000u);

    W1T_ViewCmd view(shell.get());
    const std::string expected = "... %big       = " + std::string(whole.data(), 4095) + " (KVS)\n";
    EXPECT_EQ(Run(view, "View %big"), expected);
}

TEST_F(UtilityCommandsTest, AssertComparesTheFirst9999CharactersOfLongTexts) {
    const CTkvs_ct one = LongSet(300);
    std::vector<char> text(100000, '\0');
    KVS2Str(one, text.data(), static_cast<int>(text.size()));
    // The 300 entries carry 18000 value characters, so the tail lies well beyond what is compared.
    // The early set differs in its first entry; the late one lacks the 300th, whose text begins
    // after some 17940 characters.
    ASSERT_GT(std::strlen(text.data()), 2u * W1T_CheckCmd::kCompareTextSize);
    SetVariable(Table(), "%one", one);
    SetVariable(Table(), "%two", LongSet(300));
    // A difference at the start is seen ...
    const CTkvs_ct early = LongSet(300);
    CTerror error = 0;
    CTkvs_PutString(early, Kvs_keyStart + 16, "changed", &error);
    SetVariable(Table(), "%early", early);
    // ... one far beyond the bound is not.
    SetVariable(Table(), "%late", LongSet(299));

    W1T_CheckCmd check(shell.get());
    EXPECT_EQ(Run(check, "Assert %one == %two quit"), "");
    EXPECT_EQ(lastResult, W1T_Continue);
    EXPECT_EQ(Run(check, "Assert %one != %early quit"), "");
    EXPECT_EQ(lastResult, W1T_Continue);
    EXPECT_EQ(Run(check, "Assert %one == %early quit"), "Check - Test Failed\n\n");
    EXPECT_EQ(lastResult, W1T_Quit);
    EXPECT_EQ(Run(check, "Assert %one == %late quit"), "");
    EXPECT_EQ(lastResult, W1T_Continue);
}

TEST_F(UtilityCommandsTest, AssignToAFullTableReportsTheDestination) {
    // %empty and 255 more fill the 256 slots.
    for (int i = 0; i < 255; ++i) {
        ASSERT_NE(Table().NewVariable(("%v" + std::to_string(i)).c_str(), CTkvs_valtypInt), nullptr);
    }
    W1T_AssignCmd assign(shell.get());
    EXPECT_EQ(Run(assign, "Assign %new CTint 5"), "Destination variable unknown\nUnable to assign variable\n");
    EXPECT_EQ(Table().GetVariable("%new"), nullptr);
    // An existing name is still written.
    EXPECT_EQ(Run(assign, "Assign %v7 CTuint 9"), "");
    W1T_Variable* v7 = Table().GetVariable("%v7");
    ASSERT_NE(v7, nullptr);
    EXPECT_EQ(v7->GetType(), static_cast<CTuint32>(CTkvs_valtypUInt));
    CTuint32 value = 0;
    std::memcpy(&value, v7->GetPtr(), sizeof value);
    EXPECT_EQ(value, 9u);
}

TEST_F(UtilityCommandsTest, AssignCopiesAWhole256CharacterString) {
    W1T_Variable* source = Table().NewVariable("%s", CTkvs_valtypString);
    const std::string text(256, 'a');
    std::memcpy(source->GetText(), text.c_str(), text.size() + 1);
    W1T_AssignCmd assign(shell.get());
    EXPECT_EQ(Run(assign, "Assign %t %s"), "");
    W1T_Variable* target = Table().GetVariable("%t");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(std::string(target->GetText()), text);
    // Assigned to itself, the string keeps its text.
    EXPECT_EQ(Run(assign, "Assign %s CTstring %s"), "");
    EXPECT_EQ(std::string(source->GetText()), text);
}

TEST_F(UtilityCommandsTest, AssignOfAnOverLongStringConstantKeeps255Characters) {
    const std::string text(300, 'b');
    const std::string line = "Assign %s CTstring \"" + text + "\"";
    W1T_AssignCmd assign(shell.get());
    // A constant passes through a conversion that keeps 255 characters, one less than a copy
    // between variables carries. The warning does not stop the assignment.
    EXPECT_EQ(Run(assign, line.c_str()), "Warning Str2type() truncated CTkvs_valtypString\n\n");
    W1T_Variable* target = Table().GetVariable("%s");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(std::string(target->GetText()), text.substr(0, 255));
}

TEST_F(UtilityCommandsTest, AssignOfASetGivesTheDestinationASetOfItsOwn) {
    CTkvs_ct source = LongSet(2);
    SetVariable(Table(), "%src", source);
    W1T_AssignCmd assign(shell.get());
    EXPECT_EQ(Run(assign, "Assign %k %src"), "");
    W1T_Variable* target = Table().GetVariable("%k");
    ASSERT_NE(target, nullptr);
    CTkvs_ct copy = 0;
    std::memcpy(&copy, target->GetPtr(), sizeof copy);
    // SetVariable stores the handle it is given, so %src and source are one set; Assign must
    // duplicate it, giving a different handle with the same 2 entries.
    EXPECT_NE(copy, source);
    CTuint32 count = 0;
    CTerror error = 0;
    EXPECT_EQ(CTkvs_NumElements(copy, &count, &error), CT_statusOK);
    EXPECT_EQ(count, 2u);
    // Changing the copy leaves the source as it was.
    EXPECT_EQ(CTkvs_Clear(copy, &error), CT_statusOK);
    EXPECT_EQ(CTkvs_NumElements(source, &count, &error), CT_statusOK);
    EXPECT_EQ(count, 2u);
}

}  // namespace
