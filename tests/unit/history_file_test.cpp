// The history file of the line editor: where the environment puts it, what
// a load keeps (and cuts the file down to), what an append stores, and two
// writers at once.

#include "io/history_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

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
        W1T_HistoryFile history(path);
        const std::vector<std::string> entries = history.Load();
        const int first = count > 1000 ? count - 999 : 1;
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(count - first + 1)) << count;
        EXPECT_EQ(entries.front(), "line " + std::to_string(first)) << count;
        EXPECT_EQ(entries.back(), "line " + std::to_string(count)) << count;
        EXPECT_EQ(TempFolder::Read(path), Lines(first, count)) << count;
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

}  // namespace
