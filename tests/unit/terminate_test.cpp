// A terminate signal (SIGTERM, SIGHUP) in the middle of a run: every shell
// ends after its current instruction, loops and scripts included; Delay and
// the simulator waits end early; the console answers the end of input; and
// the program ends by the signal once its logs are closed.
#include "commands/command_tables.h"
#include "io/console.h"
#include "io/output.h"
#include "platform/host/host.h"
#include "shell/interrupt.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "test_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Far less than any of the waits below would take, far more than the
// unwinding takes even under a sanitizer.
constexpr auto kPromptly = std::chrono::seconds(2);
constexpr auto kSignalDelay = std::chrono::milliseconds(150);

class TerminateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HostSetTerminateHandler());
        HostClearTerminateSignal();
        ClearInterrupt();
        W1T_Output::SetLoggingModeOn();
        shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
        output.onEcho = [this](const std::string& text) {
            ++echoes;
            if (text == terminateAt) std::raise(terminateSignal);
        };
    }
    void TearDown() override {
        if (later.joinable()) later.join();
        shell.reset();
        HostClearTerminateSignal();
        ClearInterrupt();
    }

    // Types the lines at the top-level shell; answers how it ended.
    W1T_EndResult_e Type(std::deque<std::string> lines) {
        input.lines = std::move(lines);
        return shell->Run(Exec_Run);
    }
    // Does the deed on a thread of its own a little later, while the shell
    // sleeps or waits.
    void Later(std::function<void()> deed) {
        later = std::thread([deed] {
            std::this_thread::sleep_for(kSignalDelay);
            deed();
        });
    }

    TempFolder folder;
    ScriptedInput input;
    CapturingOutput output;
    std::unique_ptr<W1T_Shell> shell;
    std::thread later;
    // The signal is raised when this command line is echoed.
    std::string terminateAt;
    int terminateSignal = SIGTERM;
    int echoes = 0;
};

TEST_F(TerminateTest, TheTopLevelShellEndsAfterTheCurrentCommand) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        HostClearTerminateSignal();
        terminateSignal = signal;
        terminateAt = "Rem two ";
        EXPECT_EQ(Type({"Rem one", "Rem two", "Rem three"}), W1T_Stop);
        EXPECT_EQ(HostTerminateSignal(), signal);
        // The line after the one that ran when the signal came is never read.
        ASSERT_EQ(input.lines.size(), 1u);
        EXPECT_EQ(input.lines.front(), "Rem three");
        EXPECT_STREQ(output.GetHistoryEntry(0), "Rem two ");
    }
}

TEST_F(TerminateTest, ALoopOfAnyCountEndsInThePassTheSignalCameIn) {
    terminateAt = "Rem pass ";
    for (const char* loop : {"For 3", "For 2147483648", "For 9223372036854775808"}) {
        HostClearTerminateSignal();
        echoes = 0;
        const auto started = Clock::now();
        EXPECT_EQ(Type({loop, "Rem pass", "Rem rest of the pass", "Next", "Rem after"}), W1T_Stop) << loop;
        EXPECT_LT(Clock::now() - started, kPromptly) << loop;
        // The For line's echo, then the first pass's first line: nothing more.
        EXPECT_EQ(echoes, 2) << loop;
        EXPECT_EQ(input.lines.size(), 1u) << loop;
        EXPECT_EQ(output.StandardLoggingIsOn(), 1) << loop;
    }
}

TEST_F(TerminateTest, AScriptEndsAfterItsCurrentLineAndItsLogIsComplete) {
    TempFolder::Write("s.sim", "Rem one\nDelay 60000\nRem never\n");
    Later([] { std::raise(SIGTERM); });
    const auto started = Clock::now();
    EXPECT_EQ(Type({"Run s", "Rem after"}), W1T_Stop);
    EXPECT_LT(Clock::now() - started, kPromptly);
    EXPECT_EQ(TempFolder::Read("s.sim.log"), "Rem one \nDelay 60000 \n");
    EXPECT_EQ(TempFolder::Read("s.sim.err"), "");
    EXPECT_EQ(input.lines.size(), 1u);
}

TEST_F(TerminateTest, ADelayEndsEarlyAtAnInterruptAsAtATerminateSignal) {
    const std::function<void()> deeds[] = {[] { RaiseInterrupt(); }, [] { std::raise(SIGHUP); }};
    for (const auto& deed : deeds) {
        Later(deed);
        const auto started = Clock::now();
        Type({"Delay 60000"});
        EXPECT_LT(Clock::now() - started, kPromptly);
        later.join();
    }
}

TEST_F(TerminateTest, ASimulatorWaitEndsEarlyWithoutTimingOut) {
    Later([] { std::raise(SIGTERM); });
    const auto started = Clock::now();
    // A fresh channel's player is idle: it never becomes active by itself.
    EXPECT_EQ(Type({"WaitRes Chan1 60000 quit player active", "Rem after"}), W1T_Stop);
    EXPECT_LT(Clock::now() - started, kPromptly);
    EXPECT_EQ(output.Take(), "");
    EXPECT_EQ(input.lines.size(), 1u);
}

TEST_F(TerminateTest, TheConsoleAnswersTheEndOfInput) {
    std::raise(SIGTERM);
    char line[16] = "untouched";
    EXPECT_EQ(HostReadLine(line, sizeof line), HostRead_EndOfFile);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(GetALine(line, sizeof line), 0);
}

TEST(TerminateEnd, TheProgramEndsByTheSignalThatCame) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                HostSetTerminateHandler();
                std::raise(signal);
                HostEndByTerminateSignal();
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "");
    }
    // Without a terminate signal it returns.
    HostClearTerminateSignal();
    HostEndByTerminateSignal();
    SUCCEED();
}

}  // namespace
