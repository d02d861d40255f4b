// The reads and writes of files whose size the shell does not choose: only
// regular files, never waiting in open, within a bound; files replaced whole
// through their symbolic links, and a failed write (a full disk) leaving the
// old file.

#include "bounded_child.h"
#include "platform/host/atomic_file.h"
#include "platform/host/host_files.h"
#include "platform/host/regular_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The result and problem text of an outcome, with the contents read.
std::string Shown(const HostFileOutcome& outcome, const std::string& contents) {
    // The result is printed as its number, so for a file read whole the string is that number,
    // then empty brackets, then the text, such as "[] abc" for exact.txt.
    return std::to_string(outcome.result) + " [" + HostFileProblem(outcome) + "] " + contents;
}

// Builds the string Shown would give for the wanted values. The two layouts must change together,
// since the tests compare them as plain text.
std::string Expected(HostFileResult_e result, const std::string& problem, const std::string& contents) {
    return std::to_string(result) + " [" + problem + "] " + contents;
}

// Sets up one of each kind of thing a path can name: a file with text, an empty one, a folder, a
// fifo, a link to a file and a link to a device. The names are relative, so SetUp relies on the
// folder member, which is constructed before it runs.
class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempFolder::Write("exact.txt", "abc");
        TempFolder::Write("empty.txt", "");
        fs::create_directory("folder");
        // Asserted, not just expected: without the fifo the tests would meet a missing path and
        // prove nothing about waiting in open.
        ASSERT_EQ(mkfifo("fifo", 0600), 0);
        fs::create_symlink("exact.txt", "link.txt");
        fs::create_symlink("/dev/zero", "zero");
    }
    TempFolder folder;
};

// Each case gives a path and a bound, and the read's whole answer comes back as one string to
// compare. The bound is inclusive: the three bytes of exact.txt are read at bound 3 and refused at
// bound 2.
TEST_F(RegularFileTest, OnlyARegularFileWithinTheBoundIsRead) {
    struct Case {
        const char* path;
        std::size_t bound;
        std::string expected;
    };
    const Case cases[] = {
        {"exact.txt", 3, Expected(HostFile_Done, "", "abc")},
        {"link.txt", 3, Expected(HostFile_Done, "", "abc")},
        {"empty.txt", 0, Expected(HostFile_Done, "", "")},
        // Refused: what was in contents stays.
        {"exact.txt", 2, Expected(HostFile_TooLarge, "larger than 2 bytes", "kept")},
        {"missing.txt", 3, Expected(HostFile_Missing, "No such file or directory", "kept")},
        {"folder", 3, Expected(HostFile_NotRegular, "not a regular file", "kept")},
        // Neither waits for a writer nor reads without end.
        {"fifo", 3, Expected(HostFile_NotRegular, "not a regular file", "kept")},
        {"zero", 3, Expected(HostFile_NotRegular, "not a regular file", "kept")},
        {"/dev/zero", 3, Expected(HostFile_NotRegular, "not a regular file", "kept")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Run through InBoundedChild because the failure looked for here is a hang or an endless
        // read, which no assertion after the call could report.
        const std::string answer = InBoundedChild([&c] {
            // A marker: a refused read must leave it, while the read of the empty file must
            // replace it with nothing.
            std::string contents = "kept";
            HostFileOutcome outcome;
            const bool read = HostReadRegularFile(c.path, c.bound, contents, &outcome);
            if (read != outcome.Done()) return std::string("<answer and outcome differ>");
            // The check without a read says the same.
            const HostFileOutcome checked = HostCheckRegularFile(c.path, c.bound);
            if (checked.result != outcome.result) return std::string("<the check differs>");
            return Shown(outcome, contents);
        });
        EXPECT_EQ(answer, c.expected);
    }
}

TEST_F(RegularFileTest, AppendAndRewriteRefuseWhatIsNotARegularFile) {
    for (const char* path : {"fifo", "zero", "folder"}) {
        SCOPED_TRACE(path);
        const std::string answer = InBoundedChild([path] {
            HostFileOutcome outcome;
            bool called = false;
            const bool rewritten = HostRewriteFile(
                path, 100,
                [&called](const std::string&) {
                    called = true;
                    return std::optional<std::string>("replaced");
                },
                &outcome);
            const bool appended = HostAppendRecord(path, "record\n");
            return std::to_string(appended) + " " + std::to_string(rewritten) + " " + std::to_string(called) + " " +
                   HostFileProblem(outcome);
        });
        // The zeros are the append, the rewrite and the callback, in that order. The callback must
        // not run, as there are no contents to hand it.
        EXPECT_EQ(answer, "0 0 0 not a regular file");
    }
    EXPECT_TRUE(fs::is_fifo("fifo"));
    EXPECT_TRUE(fs::is_symlink("zero"));
    EXPECT_TRUE(fs::is_directory("folder"));
}

TEST_F(RegularFileTest, ARewriteOfAFileTooLongReadsNothingAndChangesNothing) {
    TempFolder::Write("long.txt", std::string(101, 'x'));
    HostFileOutcome outcome;
    bool called = false;
    EXPECT_FALSE(HostRewriteFile(
        "long.txt", 100,
        [&called](const std::string&) {
            called = true;
            return std::optional<std::string>("short");
        },
        &outcome));
    EXPECT_FALSE(called);
    EXPECT_EQ(HostFileProblem(outcome), "larger than 100 bytes");
    EXPECT_EQ(TempFolder::Read("long.txt"), std::string(101, 'x'));
}

// No temporary file is left in the folder.
void ExpectNoTemporaryFile(const fs::path& where) {
    // Looks at the direct entries only, so a caller checks each folder it wrote to.
    for (const auto& entry : fs::directory_iterator(where)) {
        // rfind from position 0 can only match at the start, so an answer of 0 means the name
        // begins with the prefix.
        EXPECT_NE(entry.path().filename().string().rfind(kHostTempFilePrefix, 0), 0u) << entry.path();
    }
}

TEST_F(RegularFileTest, AReplacedFileIsTheOneItsLinksName) {
    TempFolder::Write("real.txt", "old");
    fs::create_directory("elsewhere");
    fs::create_symlink("real.txt", "first");
    fs::create_symlink("first", "second");
    // A relative target counts from the link's own folder, so this names made.txt beside
    // elsewhere, not inside it.
    fs::create_symlink("../made.txt", "elsewhere/dangling");
    struct Case {
        const char* written;
        const char* file;
    };
    const Case cases[] = {
        {"first", "real.txt"},
        {"second", "real.txt"},
        // A link to a file not yet made makes that file, beside the link's target.
        {"elsewhere/dangling", "made.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        HostFileOutcome outcome;
        // The link's own name is the new text, so real.txt must hold "first" after one case and
        // "second" after the next.
        EXPECT_TRUE(HostWriteFileAtomically(c.written, c.written, &outcome));
        EXPECT_EQ(HostFileProblem(outcome), "");
        EXPECT_TRUE(fs::is_symlink(c.written));
        EXPECT_EQ(TempFolder::Read(c.file), c.written);
    }
    EXPECT_EQ(HostFollowLinks("second"), "real.txt");
    // The link's folder and its target are joined as text; the ".." stays in the answer.
    EXPECT_EQ(HostFollowLinks("elsewhere/dangling"), "elsewhere/../made.txt");
    EXPECT_EQ(HostFollowLinks("exact.txt"), "exact.txt");
    ExpectNoTemporaryFile(folder.Path());
    ExpectNoTemporaryFile(folder.Path() / "elsewhere");
}

TEST_F(RegularFileTest, AFolderFifoOrDeviceInTheFilesPlaceIsNotReplaced) {
    // /dev/full can be opened but fails writes with ENOSPC. The expected text shows that it is
    // refused for its kind, not because a write failed.
    fs::create_symlink("/dev/full", "full");
    for (const char* path : {"folder", "fifo", "zero", "full"}) {
        SCOPED_TRACE(path);
        const std::string answer = InBoundedChild([path] {
            HostFileOutcome outcome;
            const bool written = HostWriteFileAtomically(path, "new", &outcome);
            return std::to_string(written) + " " + HostFileProblem(outcome);
        });
        EXPECT_EQ(answer, "0 not a regular file");
    }
    EXPECT_TRUE(fs::is_directory("folder"));
    EXPECT_TRUE(fs::is_fifo("fifo"));
    EXPECT_TRUE(fs::is_symlink("zero") && fs::is_symlink("full"));
    ExpectNoTemporaryFile(folder.Path());
}

// A write past the file-size limit fails as a write to a full disk does.
TEST_F(RegularFileTest, AWriteThatFailsPartWayLeavesTheOldFile) {
    TempFolder::Write("kept.txt", "old contents\n");
    // Fewer bytes than the 64 written below, so the new contents cannot be stored whole.
    constexpr rlim_t kLimit = 16;
    const std::string answer = InBoundedChild([] {
        // By default SIGXFSZ ends the process. With the signal ignored the write fails with EFBIG
        // instead, and the code under test gets to clean up.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limits belong to the process, and a lowered hard limit cannot be raised again
        // without privilege, so they are set only in the child.
        const rlimit limit{kLimit, kLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("<no limit>");
        HostFileOutcome outcome;
        const bool written = HostWriteFileAtomically("kept.txt", std::string(64, 'n'), &outcome);
        return std::to_string(written) + " " + std::to_string(outcome.result) + " " + HostFileProblem(outcome);
    });
    EXPECT_EQ(answer, "0 " + std::to_string(HostFile_Failed) + " " + std::strerror(EFBIG));
    EXPECT_EQ(TempFolder::Read("kept.txt"), "old contents\n");
    ExpectNoTemporaryFile(folder.Path());
}

}  // namespace
