#include "io/output.h"
#include "io/input.h"
#include "io/log.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kNewRun = "New Run --------------------------------------------\n";

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { W1T_Output::SetLoggingModeOn(); }
    void TearDown() override {
        SetLogging(nullptr, nullptr);
        W1T_Output::SetLoggingModeOn();
    }
    // Closes the sink so that its files are complete on disk.
    void Close() { output.reset(); }

    TempFolder folder;
    std::unique_ptr<W1T_Output> output = std::make_unique<W1T_Output>();
};

TEST_F(OutputTest, InitLogFilesStartsTheLogAndMarksTheErrorLog) {
    TempFolder::Write("KalderOut.log", "old run\n");
    TempFolder::Write("KalderOut.err", "old error\n");
    EXPECT_EQ(output->InitLogFiles(nullptr), 0);
    output->StdOutAndStandardLog("hello", 1);
    output->StdOutAndStandardLog("Kalder> ", 0);
    Close();
    EXPECT_EQ(TempFolder::Read("KalderOut.log"), "hello\nKalder> ");
    EXPECT_EQ(TempFolder::Read("KalderOut.err"), "old error\n" + kNewRun);
}

TEST_F(OutputTest, FullErrorLogWithAndWithoutALineNumber) {
    output->InitLogFiles("Base");
    output->FullErrorLog("bad thing", 7);
    output->FullErrorLog("plain", 0);
    EXPECT_EQ(output->FullErrorLog(nullptr, 3), 1u);
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "Error at line 7, bad thing\n\nplain\n\n");
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun + "Error at line 7, bad thing\nplain\n");
}

TEST_F(OutputTest, ALongErrorTextIsCutOnTheConsoleButKeptWholeInTheErrorLog) {
    output->InitLogFiles("Base");
    const std::string text(500, 'x');
    output->FullErrorLog(text.c_str(), 12);
    Close();
    const std::string shown = ("Error at line 12, " + text).substr(0, 199);
    EXPECT_EQ(TempFolder::Read("Base.log"), shown + "\n");
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun + "Error at line 12, " + text + "\n");
}

TEST_F(OutputTest, AFileNameThatDoesNotFitIsRefusedNotCut) {
    const std::string longest(255, 'b');
    EXPECT_EQ(LogFileName(longest.c_str(), ".log"), longest + ".log");
    EXPECT_EQ(LogFileName((longest + "b").c_str(), ".log"), "");
    EXPECT_EQ(LogFileName("short", ".err"), "short.err");

    // A name deep in folders that does not fit: cut, it would name x.log in
    // the deepest folder. Its logs stay closed, and Write writes nothing.
    std::string folders;
    for (int i = 0; i < 127; ++i) folders += "a/";
    std::filesystem::create_directories(folders);
    const std::string base = folders + "xy";
    output->InitLogFiles(base.c_str());
    EXPECT_EQ(output->StandardLog("text", 1), 0u);
    output->HistoryStore("Rem a ");
    EXPECT_EQ(output->WriteScript(base.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(folders + "x.log"));
    EXPECT_FALSE(std::filesystem::exists(folders + "x.err"));
    EXPECT_FALSE(std::filesystem::exists(folders + "x.sim"));
}

TEST_F(OutputTest, ALogThatCannotBeOpenedStaysClosed) {
    // A file where the folder should be: no one can create the logs there.
    TempFolder::Write("notafolder", "");
    output->InitLogFiles("notafolder/KalderOut");
    EXPECT_EQ(output->StandardLog("text", 1), 0u);
    EXPECT_EQ(output->FullErrorLog("still reported", 0), 1u);
}

TEST_F(OutputTest, HistoryIsIndexedFromTheNewestEntry) {
    for (const char* entry : {"first", "second", "third"}) output->StandardLogAndHistoryLog(entry);
    EXPECT_EQ(output->GetNumHistoryEntries(), 3);
    EXPECT_STREQ(output->GetHistoryEntry(0), "third");
    EXPECT_STREQ(output->GetHistoryEntry(2), "first");
    EXPECT_EQ(output->GetHistoryEntry(3), nullptr);
    EXPECT_EQ(output->GetHistoryEntry(-1), nullptr);
    EXPECT_EQ(output->HistoryStore(nullptr), 0);
}

TEST_F(OutputTest, HistoryRecallLeavesOutOnlyItsOwnLastLine) {
    output->InitLogFiles("Base");
    for (const char* entry : {"View %x ", "History  ", "Rem a ", "HISTORY  "}) output->HistoryStore(entry);
    output->HistoryRecall();
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "View %x \nHistory  \nRem a \n");
}

TEST_F(OutputTest, HistoryRecallRightAfterStartShowsNothing) {
    output->InitLogFiles("Base");
    output->HistoryStore("History  ");
    output->HistoryRecall();
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "");
}

TEST_F(OutputTest, WriteScriptNamesAndLeavesOutItsOwnLastLine) {
    struct Case {
        const char* given;
        const char* file;
        std::vector<const char*> history;
        const char* written;
    };
    const std::vector<Case> cases = {
        {"myscript", "myscript.sim", {"Rem a ", "Write x ", "Rem b ", "Write myscript "}, "Rem a \nWrite x \nRem b \n"},
        {"my.txt", "my.txt", {"Rem a ", "Write my.txt "}, "Rem a \n"},
        {"other", "other.sim", {"Rem a ", "Rem rewrite "}, "Rem a \n"},
        {"kept", "kept.sim", {"Rem a ", "Rem b "}, "Rem a \nRem b \n"},
    };
    for (const Case& c : cases) {
        W1T_Output sink;
        for (const char* entry : c.history) sink.HistoryStore(entry);
        EXPECT_EQ(sink.WriteScript(c.given), 1);
        EXPECT_EQ(TempFolder::Read(c.file), c.written) << c.given;
    }
}

TEST_F(OutputTest, LoggingOffSilencesTheLogAndHistoryButNotTheErrorLog) {
    output->InitLogFiles("Base");
    W1T_Output::SetLoggingModeOff();
    output->StandardLogAndHistoryLog("Rem silent ");
    output->FullErrorLog("an error", 0);
    W1T_Output::SetLoggingModeOn();
    output->StandardLogAndHistoryLog("Rem heard ");
    EXPECT_EQ(output->GetNumHistoryEntries(), 1);
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "Rem heard \n");
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun + "an error\n");
}

TEST_F(OutputTest, LockCountsStackForNestedLoops) {
    output->StandardLoggingLockCountIncrement();
    output->StandardLoggingLockCountIncrement();
    output->HistoryLoggingLockCountIncrement();
    output->StandardLoggingLockCountDecrement();
    EXPECT_EQ(output->StandardLoggingIsOn(), 0);
    EXPECT_EQ(output->HistoryLoggingIsOn(), 0);
    output->StandardLoggingLockCountDecrement();
    output->HistoryLoggingLockCountDecrement();
    EXPECT_EQ(output->StandardLoggingIsOn(), 1);
    EXPECT_EQ(output->HistoryLoggingIsOn(), 1);
    output->HistoryLoggingLockCountIncrement();
    output->HistoryLoggingLockCountInitialise();
    EXPECT_EQ(output->HistoryLoggingIsOn(), 1);
}

TEST_F(OutputTest, TheLoggingRouteReachesOnlyARegisteredPair) {
    EXPECT_EQ(SendToStdOutAndStandardLog("lost", 1), 0u);
    EXPECT_EQ(LogError("lost"), 0u);
    EXPECT_EQ(GetNumHistoryEntries(), 0);
    EXPECT_EQ(WaitEnter(), 0u);

    W1T_Input input;
    output->InitLogFiles("Base");
    EXPECT_EQ(SetLogging(nullptr, output.get()), 0u);
    EXPECT_EQ(SendToStdOutAndStandardLog("still lost", 1), 0u);
    EXPECT_EQ(SetLogging(&input, output.get()), 1u);
    EXPECT_EQ(SendToStdOutAndStandardLog("routed", 1), 1u);
    EXPECT_EQ(SendToStandardLogAndHistoryLog("Rem echo "), 1u);
    EXPECT_EQ(LogError("an error"), 1u);
    EXPECT_STREQ(GetHistoryEntry(0), "Rem echo ");
    EXPECT_EQ(GetNumHistoryEntries(), 1);
    W1T_Input* gotInput = nullptr;
    W1T_Output* gotOutput = nullptr;
    GetLogging(gotInput, gotOutput);
    EXPECT_EQ(gotInput, &input);
    EXPECT_EQ(gotOutput, output.get());
    SetLogging(nullptr, nullptr);
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "routed\nRem echo \nan error\n\n");
}

}  // namespace
