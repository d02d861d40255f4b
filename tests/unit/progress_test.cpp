// The texts of the progress line; when it is drawn is a terminal's matter
// (tests/pty/test_progress.py).

#include "shell/progress.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressText, SecondsWithOneDecimalCut) {
    EXPECT_EQ(W1T_Progress::Seconds(0), "0.0 s");
    EXPECT_EQ(W1T_Progress::Seconds(1099), "1.0 s");
    EXPECT_EQ(W1T_Progress::Seconds(61500), "61.5 s");
    EXPECT_EQ(W1T_Progress::Seconds(4294967295u), "4294967.2 s");
}

TEST(ProgressText, PassesAndWaits) {
    EXPECT_EQ(W1T_Progress::PassText(3, 100000, 1534), "For: pass 3 of 100000, 1.5 s");
    EXPECT_EQ(W1T_Progress::WaitText("WaitRes Chan2", 2000, 5000), "WaitRes Chan2: 2.0 s of 5.0 s");
    EXPECT_EQ(W1T_Progress::WaitText("Delay", 1250, 60000), "Delay: 1.2 s of 60.0 s");
}

TEST(ProgressText, OffATerminalNothingIsShown) {
    // Where standard error is no terminal (as under ctest), a progress object
    // draws nothing, however due.
    if (HostProgressPossible()) GTEST_SKIP() << "standard error is a terminal";
    W1T_Progress progress;
    bool asked = false;
    progress.Tick([&asked](std::uint32_t) {
        asked = true;
        return std::string("x");
    });
    EXPECT_FALSE(asked);
}

}  // namespace
