/*
 * Checks what a W1T_Output sink leaves on the console, in its standard log, its error log, its
 * history and the scripts it writes. Most tests feed a sink, close it so that buffered text
 * reaches the disk, and then compare whole files, so a stray byte fails as surely as a missing
 * one. Later tests also capture standard error, where log and script files that cannot be opened
 * or written are reported. The logging mode and the pair registered with SetLogging are shared by
 * the whole process, so the fixture resets both around each test.
 */
#include "io/output.h"
#include "bounded_child.h"
#include "io/input.h"
#include "io/log.h"
#include "temp_folder.h"

#include "test_shell.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

// The error log is added to, not started afresh, and InitLogFiles writes this mark to it. Expected
// error logs therefore begin with it, after any older text.
const std::string kNewRun = "New Run --------------------------------------------\n";

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { W1T_Output::SetLoggingModeOn(); }
    void TearDown() override {
        // Members are destroyed only after TearDown, so the registered pair is dropped here while
        // the sink it may point to still exists.
        SetLogging(nullptr, nullptr);
        W1T_Output::SetLoggingModeOn();
    }
    // Closes the sink so that its files are complete on disk.
    void Close() { output.reset(); }

    TempFolder folder;
    // Declared after the folder, so it is destroyed first and its files are closed before the
    // folder goes. After Close() this pointer is null and must not be used again in the test.
    std::unique_ptr<W1T_Output> output = std::make_unique<W1T_Output>();
};

TEST_F(OutputTest, InitLogFilesStartsTheLogAndMarksTheErrorLog) {
    TempFolder::Write("KalderOut.log", "old run\n");
    TempFolder::Write("KalderOut.err", "old error\n");
    // A null base name selects KalderOut, the name of the two files prepared above: the log loses
    // its old text, the error log keeps it.
    EXPECT_EQ(output->InitLogFiles(nullptr), 0);
    output->StdOutAndStandardLog("hello", 1);
    // The last argument decides the line end: 1 adds one, 0 leaves the prompt open, so the log
    // ends right after "Kalder> ".
    output->StdOutAndStandardLog("Kalder> ", 0);
    Close();
    EXPECT_EQ(TempFolder::Read("KalderOut.log"), "hello\nKalder> ");
    EXPECT_EQ(TempFolder::Read("KalderOut.err"), "old error\n" + kNewRun);
}

TEST_F(OutputTest, FullErrorLogWithAndWithoutALineNumber) {
    output->InitLogFiles("Base");
    output->FullErrorLog("bad thing", 7);
    output->FullErrorLog("plain", 0);
    // A null text still returns 1 but adds nothing to either file, as the comparisons below show.
    EXPECT_EQ(output->FullErrorLog(nullptr, 3), 1u);
    Close();
    // The standard log gets a blank line after each error, the error log only the line's own end.
    // Line number 0 drops the "Error at line" prefix.
    EXPECT_EQ(TempFolder::Read("Base.log"), "Error at line 7, bad thing\n\nplain\n\n");
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun + "Error at line 7, bad thing\nplain\n");
}

// The error log is written through: the "New Run" mark and every error line
// are on disk at once (a crash or a kill -9 loses none of them), while the
// standard log stays buffered until the console waits or the sink closes.
TEST_F(OutputTest, EveryErrorLogLineIsOnDiskAtOnce) {
    output->InitLogFiles("Base");
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun);
    output->StdOutAndStandardLog("a message", 1);
    output->FullErrorLog("first", 4);
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun + "Error at line 4, first\n");
    output->FullErrorLog("second", 0);
    EXPECT_EQ(TempFolder::Read("Base.err"), kNewRun + "Error at line 4, first\nsecond\n");
    // Still empty although three texts were sent: they are short enough to stay in the buffer, and
    // writing an error through does not flush the standard log with it.
    EXPECT_EQ(TempFolder::Read("Base.log"), "");
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "a message\nError at line 4, first\n\nsecond\n\n");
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
    // The longest name taken is 259 characters: 255 plus ".log". One more in the base gives 260,
    // and LogFileName answers with an empty string.
    const std::string longest(255, 'b');
    EXPECT_EQ(LogFileName(longest.c_str(), ".log"), longest + ".log");
    EXPECT_EQ(LogFileName((longest + "b").c_str(), ".log"), "");
    EXPECT_EQ(LogFileName("short", ".err"), "short.err");

    // A name deep in folders that does not fit: cut, it would name x.log in
    // the deepest folder. Its logs stay closed, and Write writes nothing.
    std::string folders;
    // 127 times "a/" makes 254 characters, and "xy" brings the base to 256, one more than fits.
    // Cut to 255 it would end in "x", hence the x.* files looked for below.
    for (int i = 0; i < 127; ++i) folders += "a/";
    std::filesystem::create_directories(folders);
    const std::string base = folders + "xy";
    output->InitLogFiles(base.c_str());
    EXPECT_EQ(output->StandardLog("text", 1), 0u);
    output->HistoryStore("Rem a ");
    // WriteScript returns 1 even when it writes nothing, so the result cannot show a failure; only
    // the missing file does.
    EXPECT_EQ(output->WriteScript(base.c_str()), 1);
    EXPECT_FALSE(std::filesystem::exists(folders + "x.log"));
    EXPECT_FALSE(std::filesystem::exists(folders + "x.err"));
    EXPECT_FALSE(std::filesystem::exists(folders + "x.sim"));
}

TEST_F(OutputTest, ALogThatCannotBeOpenedStaysClosed) {
    // A file where the folder should be: no one can create the logs there.
    TempFolder::Write("notafolder", "");
    // With the files closed, StandardLog reports 0, while FullErrorLog still returns 1.
    output->InitLogFiles("notafolder/KalderOut");
    EXPECT_EQ(output->StandardLog("text", 1), 0u);
    EXPECT_EQ(output->FullErrorLog("still reported", 0), 1u);
}

// Index 0 is the newest of the three entries and 2 the oldest. An index outside 0 to 2 gives null,
// and storing a null entry is refused with 0.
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
    // Only the last entry is taken as the command that asked for the recall, whatever its case.
    // The earlier "History  " stays in the list, and trailing spaces are kept as stored.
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
    // A name without an extension gets .sim, while my.txt keeps its own. Only the last entry can
    // be left out, so the earlier "Write x " is recorded. The test for it is loose: a last "Rem
    // rewrite " is dropped too, while a last "Rem b " stays.
    const std::vector<Case> cases = {
        {"myscript", "myscript.sim", {"Rem a ", "Write x ", "Rem b ", "Write myscript "}, "Rem a \nWrite x \nRem b \n"},
        {"my.txt", "my.txt", {"Rem a ", "Write my.txt "}, "Rem a \n"},
        {"other", "other.sim", {"Rem a ", "Rem rewrite "}, "Rem a \n"},
        {"kept", "kept.sim", {"Rem a ", "Rem b "}, "Rem a \nRem b \n"},
    };
    for (const Case& c : cases) {
        // A fresh sink for each case, so that no history carries over into the next script.
        W1T_Output sink;
        for (const char* entry : c.history) sink.HistoryStore(entry);
        EXPECT_EQ(sink.WriteScript(c.given), 1);
        EXPECT_EQ(TempFolder::Read(c.file), c.written) << c.given;
    }
}

TEST_F(OutputTest, LoggingOffSilencesTheLogAndHistoryButNotTheErrorLog) {
    output->InitLogFiles("Base");
    // The mode is static and so holds for all sinks. While it is off the error goes to Base.err
    // but not to Base.log, and the silent line is not counted in the history.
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
    // Two increments and one decrement leave a count of 1, so logging is still off; it returns
    // only when the count is back at 0. The history has a count of its own.
    EXPECT_EQ(output->StandardLoggingIsOn(), 0);
    EXPECT_EQ(output->HistoryLoggingIsOn(), 0);
    output->StandardLoggingLockCountDecrement();
    output->HistoryLoggingLockCountDecrement();
    EXPECT_EQ(output->StandardLoggingIsOn(), 1);
    EXPECT_EQ(output->HistoryLoggingIsOn(), 1);
    output->HistoryLoggingLockCountIncrement();
    // Initialise clears the count outright, without the matching decrement.
    output->HistoryLoggingLockCountInitialise();
    EXPECT_EQ(output->HistoryLoggingIsOn(), 1);
}

TEST_F(OutputTest, TheLoggingRouteReachesOnlyARegisteredPair) {
    // With no pair registered, each call of the route returns 0 and does nothing more, so callers
    // need not check first.
    EXPECT_EQ(SendToStdOutAndStandardLog("lost", 1), 0u);
    EXPECT_EQ(LogError("lost"), 0u);
    EXPECT_EQ(GetNumHistoryEntries(), 0);
    EXPECT_EQ(WaitEnter(), 0u);

    W1T_Input input;
    output->InitLogFiles("Base");
    // Half a pair is refused with 0 and registers nothing, as the lost message after it proves.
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
    // The input is a local that ends with this test body, before TearDown runs, and Close()
    // destroys the sink. The pair is withdrawn first so that no pointer outlives its object.
    SetLogging(nullptr, nullptr);
    Close();
    EXPECT_EQ(TempFolder::Read("Base.log"), "routed\nRem echo \nan error\n\n");
}

// ---------------------------------------------------------------------------
// Log files that cannot be opened or written

// What the code under test wrote to standard error.
std::string StandardErrorOf(const std::function<void()>& deed) {
    ::testing::internal::CaptureStderr();
    // GoogleTest allows one capture of standard error at a time, so a deed must not call
    // StandardErrorOf itself.
    deed();
    return ::testing::internal::GetCapturedStderr();
}

// Every case names files of its own: a file name is warned about once a run.
TEST_F(OutputTest, ALogThatCannotBeOpenedIsNamedOnceWithTheReason) {
    TempFolder::Write("plainfile", "");
    std::filesystem::create_directory("folder.log");
    struct Case {
        std::string name;
        std::string reason;
    };
    // Three different causes of failure, so that the reason shown must come from the failed open
    // and cannot be a fixed text.
    const Case cases[] = {
        {"plainfile/inside.log", "Not a directory"},
        {"folder.log", "Is a directory"},
        {"nofolder/x.log", "No such file or directory"},
    };
    for (const Case& c : cases) {
        W1T_LogFile log;
        const std::string shown = StandardErrorOf([&] {
            log.Open(c.name, "w");
            log.Write("lost\n");
            log.Close();
            // Opened again (a script run in a loop): no second warning.
            log.Open(c.name, "a");
        });
        // Comparing the whole capture shows that the write and close on the unopened log, and the
        // second open, said nothing.
        EXPECT_EQ(shown, "kalder: cannot open log file '" + c.name + "': " + c.reason + "\n");
        EXPECT_FALSE(log.IsOpen());
    }
}

TEST_F(OutputTest, ASinkWhoseLogsCannotBeOpenedWarnsForEachAndShowsEverything) {
    TempFolder::Write("regular", "kept\n");
    CapturingOutput sink;
    const std::string shown = StandardErrorOf([&] {
        sink.InitLogFiles("regular/KalderOut");
        sink.StdOutAndStandardLog("still shown", 1);
        sink.FullErrorLog("an error", 0);
    });
    // The order matters: InitLogFiles opens the error log before the standard log.
    EXPECT_EQ(shown,
              "kalder: cannot open log file 'regular/KalderOut.err': Not a directory\n"
              "kalder: cannot open log file 'regular/KalderOut.log': Not a directory\n");
    // The console text is the same as with working logs, including the blank line after the error.
    EXPECT_EQ(sink.Take(), "still shown\nan error\n\n");
    EXPECT_EQ(TempFolder::Read("regular"), "kept\n");
}

TEST_F(OutputTest, ALogNameThatDoesNotFitIsNamedAsTooLong) {
    const std::string base(300, 'n');
    W1T_Output sink;
    EXPECT_EQ(StandardErrorOf([&] { sink.InitLogFiles(base.c_str()); }),
              "kalder: cannot open log file '" + base + ".err': File name too long\n"
              "kalder: cannot open log file '" + base + ".log': File name too long\n");
}

// A log on a full device: the failure shows where the buffer goes to the
// device, at a write past the buffer, at a flush or at the close.
TEST_F(OutputTest, AWriteFailureIsToldOnceAtWriteFlushOrClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    struct Case {
        const char* name;
        std::function<void(W1T_LogFile&)> deed;
    };
    // 131072 bytes, more than the stream's buffer holds, so the device is reached during Write
    // itself. The short texts below stay buffered until the flush or the close.
    const std::string large(1 << 17, 'x');
    const Case cases[] = {
        {"at-write.log", [&](W1T_LogFile& log) { log.Write(large.c_str()); }},
        {"at-flush.log", [](W1T_LogFile& log) {
             log.Write("short\n");
             // Takes no argument: it finds the log among those now open, so the failure shows
             // although the test never flushes this log directly.
             FlushLogFiles();
         }},
        {"at-close.log", [](W1T_LogFile& log) {
             log.Write("short\n");
             log.Close();
         }},
    };
    for (const Case& c : cases) {
        // Writes to /dev/full fail for lack of space. A link for each case gives it a file name of
        // its own, needed because a name is warned about once a run.
        std::filesystem::create_symlink("/dev/full", c.name);
        W1T_LogFile log;
        const std::string shown = StandardErrorOf([&] {
            log.Open(c.name, "w");
            c.deed(log);
            // A failed log stays closed: nothing more is tried or told.
            log.Write("more\n");
            log.Flush();
            log.Close();
        });
        EXPECT_EQ(shown, std::string("kalder: cannot write log file '") + c.name + "': No space left on device\n");
        EXPECT_FALSE(log.IsOpen());
    }
}

// ---------------------------------------------------------------------------
// Scripts that Write records

// A script is replaced whole: through a link, the file the link names.
TEST_F(OutputTest, WriteScriptReplacesTheFileALinkNames) {
    TempFolder::Write("real.sim", "Rem old\n");
    std::filesystem::create_symlink("real.sim", "linked.sim");
    W1T_Output sink;
    sink.HistoryStore("Rem new ");
    EXPECT_EQ(StandardErrorOf([&] { sink.WriteScript("linked"); }), "");
    // Replacing the name linked.sim itself would have left a regular file here and the old text in
    // real.sim.
    EXPECT_TRUE(std::filesystem::is_symlink("linked.sim"));
    EXPECT_EQ(TempFolder::Read("real.sim"), "Rem new \n");
}

// A script that cannot be written is told on standard error, each time, and
// an earlier file of that name is left as it was.
TEST_F(OutputTest, AScriptThatCannotBeWrittenIsToldAndTheOldFileKept) {
    std::filesystem::create_directory("folder.sim");
    // Opening this one would succeed, so it has to be refused for its kind, before any text is
    // written.
    if (std::filesystem::exists("/dev/full")) std::filesystem::create_symlink("/dev/full", "full.sim");
    const std::string tooLong(300, 'n');
    struct Case {
        std::string given;
        std::string told;
    };
    std::vector<Case> cases = {
        {"folder", "kalder: cannot write script file 'folder.sim': not a regular file\n"},
        {"nofolder/x", "kalder: cannot write script file 'nofolder/x.sim': No such file or directory\n"},
        {tooLong, "kalder: cannot write script file '" + tooLong + ".sim': File name too long\n"},
    };
    // The device case is added only where the link could be made. is_symlink looks at the link
    // itself, not at its target.
    if (std::filesystem::is_symlink("full.sim")) {
        cases.push_back({"full", "kalder: cannot write script file 'full.sim': not a regular file\n"});
    }
    W1T_Output sink;
    sink.HistoryStore("Rem a ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(StandardErrorOf([&] { EXPECT_EQ(sink.WriteScript(c.given.c_str()), 1); }), c.told);
        // Told again at the next try: it is no log, warned of once a run.
        EXPECT_EQ(StandardErrorOf([&] { sink.WriteScript(c.given.c_str()); }), c.told);
    }
    EXPECT_TRUE(std::filesystem::is_directory("folder.sim"));
}

// A full disk: a write past the file-size limit fails as one to a full disk.
TEST_F(OutputTest, AScriptWriteThatFailsPartWayKeepsTheOldScript) {
    TempFolder::Write("kept.sim", "Rem old\n");
    const std::string answer = InBoundedChild([] {
        // By default this signal ends the process when the size limit is passed. Ignored, it lets
        // the write fail with EFBIG, which the sink can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // Room for the captured warning, not for the script.
        constexpr rlim_t kLimit = 100;
        // The hard limit is lowered too, which an ordinary process cannot undo, so this is done in
        // a child. The script needs 205 bytes and fails at 100, while the warning of about 60 fits
        // in the capture file.
        const rlimit limit{kLimit, kLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("<no limit>");
        W1T_Output sink;
        sink.HistoryStore(("Rem " + std::string(2 * kLimit, 'x')).c_str());
        return StandardErrorOf([&] { sink.WriteScript("kept"); });
    });
    EXPECT_EQ(answer, std::string("kalder: cannot write script file 'kept.sim': ") + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(TempFolder::Read("kept.sim"), "Rem old\n");
    // kept.sim is the only entry, so the failed write left no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              1);
}

TEST_F(OutputTest, FlushLogFilesPutsEveryOpenLogOnDisk) {
    W1T_Output other;
    output->InitLogFiles("First");
    other.InitLogFiles("Second");
    output->StdOutAndStandardLog("Kalder> ", 0);
    other.FullErrorLog("an error", 3);
    {
        // A log opened and closed in between leaves the others listed.
        W1T_Output passing;
        // This sink is destroyed at the end of the block. Its logs must leave the list of open
        // logs without breaking it, or the flush below would miss a file or touch a dead one.
        passing.InitLogFiles("Passing");
    }
    EXPECT_EQ(TempFolder::Read("First.log"), "");
    FlushLogFiles();
    // Read while the sinks still hold them open.
    EXPECT_EQ(TempFolder::Read("First.log"), "Kalder> ");
    EXPECT_EQ(TempFolder::Read("First.err"), kNewRun);
    // The flush reaches the logs of both sinks, not just those of the fixture.
    EXPECT_EQ(TempFolder::Read("Second.log"), "Error at line 3, an error\n\n");
    EXPECT_EQ(TempFolder::Read("Second.err"), kNewRun + "Error at line 3, an error\n");
}

}  // namespace
