// The history file of the line editor: where the environment puts it, what
// a load keeps (and cuts the file down to), what an append stores, and two
// writers at once.

#include "bounded_child.h"
#include "io/history_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

struct PathCase {
    std::map<std::string, std::string> environment;
    std::string path;
};

std::ostream& operator<<(std::ostream& out, const PathCase& row) {
    for (const auto& [name, value] : row.environment) out << name << "=" << value << " ";
    return out;
}

class HistoryFilePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(HistoryFilePath, FollowsTheEnvironment) {
    const PathCase& row = GetParam();
    const auto lookup = [&row](const char* name) -> const char* {
        const auto found = row.environment.find(name);
        return found != row.environment.end() ? found->second.c_str() : nullptr;
    };
    EXPECT_EQ(W1T_HistoryFile::PathFromEnvironment(lookup), row.path);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, HistoryFilePath,
    ::testing::Values(PathCase{{{"KALDER_HISTFILE", "/tmp/h"}, {"XDG_STATE_HOME", "/s"}, {"HOME", "/home/t"}},
                               "/tmp/h"},
                      PathCase{{{"XDG_STATE_HOME", "/s"}, {"HOME", "/home/t"}}, "/s/kalder/history"},
                      PathCase{{{"HOME", "/home/t"}}, "/home/t/.local/state/kalder/history"},
                      // An empty variable counts as unset.
                      PathCase{{{"KALDER_HISTFILE", ""}, {"XDG_STATE_HOME", ""}, {"HOME", "/home/t"}},
                               "/home/t/.local/state/kalder/history"},
                      // /dev/null turns the file off, whatever else is set; so does nothing set.
                      PathCase{{{"KALDER_HISTFILE", "/dev/null"}, {"XDG_STATE_HOME", "/s"}, {"HOME", "/home/t"}}, ""},
                      PathCase{{}, ""}));

class HistoryFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    const std::string path = (folder.Path() / "state" / "kalder" / "history").string();

    static std::string Lines(int first, int last) {
        std::string text;
        for (int n = first; n <= last; ++n) text += "line " + std::to_string(n) + "\n";
        return text;
    }
};

TEST_F(HistoryFileTest, LoadMakesTheFoldersAndAppendStoresLineByLine) {
    W1T_HistoryFile history(path);
    EXPECT_TRUE(history.Load().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "state" / "kalder"));
    // Empty and blank lines and a repeat of the entry before are not stored.
    const std::vector<std::pair<std::string, bool>> appends = {
        {"View %a", true}, {"View %a", false}, {"", false},    {"  \t", false},
        {"Help", true},    {"View %a", true},  {"Help", true}, {"Help", false},
    };
    for (const auto& [line, stored] : appends) EXPECT_EQ(history.Append(line), stored) << '"' << line << '"';
    EXPECT_EQ(TempFolder::Read(path), "View %a\nHelp\nView %a\nHelp\n");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A second run recalls them, and knows the newest entry.
    W1T_HistoryFile again(path);
    EXPECT_EQ(again.Load(), (std::vector<std::string>{"View %a", "Help", "View %a", "Help"}));
    EXPECT_FALSE(again.Append("Help"));
    EXPECT_TRUE(again.Append("Quit"));
    EXPECT_EQ(TempFolder::Read(path), "View %a\nHelp\nView %a\nHelp\nQuit\n");
}

TEST_F(HistoryFileTest, LoadKeepsTheLast1000AndCutsTheFileDownToThem) {
    const std::filesystem::path base = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(base);
    for (const int count : {999, 1000, 1001, 2500}) {
        TempFolder::Write(path, Lines(1, count));
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        W1T_HistoryFile history(path);
        const std::vector<std::string> entries = history.Load();
        const int first = count > 1000 ? count - 999 : 1;
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(count - first + 1)) << count;
        EXPECT_EQ(entries.front(), "line " + std::to_string(first)) << count;
        EXPECT_EQ(entries.back(), "line " + std::to_string(count)) << count;
        EXPECT_EQ(TempFolder::Read(path), Lines(first, count)) << count;
        // The file cut down is still the owner's only.
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << count;
        // No temporary file is left beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base), std::filesystem::directory_iterator()), 1);
    }
}

TEST_F(HistoryFileTest, AnEmptyPathKeepsNoFile) {
    W1T_HistoryFile history(W1T_HistoryFile::PathFromEnvironment([](const char* name) -> const char* {
        return std::string(name) == "KALDER_HISTFILE" ? W1T_HistoryFile::kNoFile : "/unused";
    }));
    EXPECT_FALSE(history.IsOn());
    EXPECT_TRUE(history.Load().empty());
    EXPECT_FALSE(history.Append("View %a"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// Two Kalders at once: each appends its own lines to the one file, and a
// file cut down by one at its start keeps what the other appends afterwards.
TEST_F(HistoryFileTest, TwoWritersAtOnceLoseNothing) {
    W1T_HistoryFile first(path);
    first.Load();
    TempFolder::Write(path, Lines(1, 1200));
    W1T_HistoryFile second(path);
    EXPECT_EQ(second.Load().size(), W1T_HistoryFile::kMaxEntries);
    EXPECT_TRUE(first.Append("from the first"));
    EXPECT_TRUE(second.Append("from the second"));
    EXPECT_TRUE(first.Append("again the first"));
    EXPECT_EQ(TempFolder::Read(path), Lines(201, 1200) + "from the first\nfrom the second\nagain the first\n");
}

// A history file that is a symbolic link: the trim replaces the file the link
// names, and the link stays.
TEST_F(HistoryFileTest, TheTrimOfALinkedFileKeepsTheLink) {
    TempFolder::Write("kept-history", Lines(1, 1005));
    std::filesystem::create_symlink("kept-history", "linked");
    W1T_HistoryFile history("linked");
    EXPECT_EQ(history.Load().size(), W1T_HistoryFile::kMaxEntries);
    EXPECT_TRUE(std::filesystem::is_symlink("linked"));
    EXPECT_EQ(TempFolder::Read("kept-history"), Lines(6, 1005));
    EXPECT_TRUE(history.Append("after the trim"));
    EXPECT_EQ(TempFolder::Read("kept-history"), Lines(6, 1005) + "after the trim\n");
}

// Anything but a regular file, and a file longer than the bound, is refused
// unread: no entries, the reason told, nothing appended, the file untouched.
TEST_F(HistoryFileTest, AFileThatIsNotRegularOrTooLongIsRefusedAndLeftAlone) {
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_symlink("/dev/zero", "zero");
    std::filesystem::create_directory("folder");
    const std::string tooLong(W1T_HistoryFile::kMaxFileBytes - 4, 'x');
    TempFolder::Write("long", tooLong + "\nend\n");
    struct Case {
        const char* path;
        const char* problem;
    };
    const Case cases[] = {
        {"fifo", "not a regular file"},
        {"zero", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"folder", "not a regular file"},
        {"long", "larger than 8388608 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string answer = InBoundedChild([&c] {
            W1T_HistoryFile history(c.path);
            const std::size_t entries = history.Load().size();
            const bool appended = history.Append("View %a");
            return std::to_string(entries) + " " + std::to_string(appended) + " " + std::to_string(history.IsOn()) +
                   " " + history.Problem();
        });
        EXPECT_EQ(answer, std::string("0 0 0 ") + c.problem);
    }
    EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
    EXPECT_EQ(TempFolder::Read("long"), tooLong + "\nend\n");
}

}  // namespace
