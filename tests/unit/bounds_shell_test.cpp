// Bounds tables of the shell: the 24 tokens (23 arguments), the echo of 4095
// characters, the loop body of 4096 lines, the Run that nests 64 deep, the
// script and Run file names of 255 characters, the log file names and the
// error text composed for the console. Every row gives a size at and around
// the bound and checks the documented outcome and that what lies beside it
// (the next token, the next echo, the line after the loop, the shell that
// ran the scripts) is untouched.

#include "bounds_texts.h"
#include "commands/command_tables.h"
#include "io/buffer.h"
#include "io/log.h"
#include "io/output.h"
#include "io/script.h"
#include "commands/flow_commands.h"
#include "shell/instruction.h"
#include "shell/shell.h"
#include "shell/variables.h"
#include "temp_folder.h"
#include "test_shell.h"
#include "values/ctfunction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t k64KiB = 65536;

struct Row {
    std::size_t size;  // the length or count fed in
    std::size_t kept;  // what the documented bound keeps of it
};

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return "size" + std::to_string(info.param.size); }
void PrintTo(const Row& row, std::ostream* out) { *out << "size " << row.size << ", kept " << row.kept; }

CTint32 IntOf(const W1T_VariablesTable& table, const std::string& name) {
    W1T_Variable* variable = table.GetVariable(name.c_str());
    if (variable == nullptr) return -1;
    CTint32 value = 0;
    std::memcpy(&value, variable->GetPtr(), sizeof value);
    return value;
}

// A command that shows the protected token operations and keeps the tokens
// it saw during Execute, indexes 1 to 24.
class TokenProbe : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Probe"; }
    const char* Help() override { return "<a> ...        - Probe the tokens."; }
    using W1T_Instruction::GetToken;
    using W1T_Instruction::TokensIn;
    using W1T_Instruction::WipeTokens;

    std::vector<std::optional<std::string>> seen;

protected:
    W1T_EndResult_e ExecuteCommand() override {
        seen.clear();
        for (long index = 1; index <= 24; ++index) {
            const char* token = GetToken(index);
            seen.push_back(token != nullptr ? std::optional<std::string>(token) : std::nullopt);
        }
        CanExecute();
        return W1T_Continue;
    }
};

// An API command that binds an INT at the given position.
class PositionProbe : public W1T_CTfunction {
public:
    PositionProbe(W1T_Shell* shell, long position) : W1T_CTfunction(shell), position(position) {}
    const char* Name() override { return "CTprobe_At"; }
    const char* Help() override { return "Probe a position"; }

    bool ran = false;
    CTint32 value = -1;

protected:
    CTuint32 ExecuteCTfunction() override {
        CTint32 bound = -1;
        ArgIn_CTint32(position, bound, "Enter 'Int'");
        if (!CanExecute()) return CT_statusFail;
        ran = true;
        value = bound;
        return CT_statusOK;
    }

private:
    long position;
};

// A top-level shell over scripted input and a recording sink, in a fresh
// working folder.
class ShellFixture {
protected:
    ShellFixture() : shell(std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit")) {
        W1T_Output::SetLoggingModeOn();
    }
    ~ShellFixture() {
        shell.reset();
        SetLogging(nullptr, nullptr);
    }

    W1T_VariablesTable& Table() { return *shell->GetVarTab(); }
    // Types the lines at the top-level shell until they run out.
    W1T_EndResult_e Type(std::vector<std::string> lines) {
        input.lines.assign(lines.begin(), lines.end());
        return shell->Run(Exec_Run);
    }

    TempFolder folder;
    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

// ---------------------------------------------------------------------------
// The 24 tokens: the command word and 23 arguments

class BoundsTokens : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// A line of this many arguments fills tokens 1 to 23 at most, each whole;
// the 24th and later are never read, and the echo holds the 23.
TEST_P(BoundsTokens, TwentyThreeArgumentsAreReadAndTheRestNever) {
    const Row row = GetParam();
    std::string line = "probe";
    for (std::size_t i = 1; i <= row.size; ++i) line += " arg" + std::to_string(i);
    if (row.size > 46) {
        ASSERT_GE(line.size(), k64KiB);
    }

    TokenProbe probe(shell.get());
    EXPECT_EQ(probe.TokensIn(line.c_str()), static_cast<int>(row.kept));
    EXPECT_STREQ(probe.GetToken(0), "Probe");
    for (std::size_t i = 1; i <= 24; ++i) {
        const char* token = probe.GetToken(static_cast<long>(i));
        const std::string expected = i <= row.kept ? "arg" + std::to_string(i) : "none";
        EXPECT_EQ(token != nullptr ? std::string(token) : "none", expected) << "token " << i;
    }
    probe.WipeTokens();

    probe.Execute(line.data(), Exec_Run);
    ASSERT_EQ(probe.seen.size(), 24u);
    std::string echo = "Probe ";
    for (std::size_t i = 1; i <= 24; ++i) {
        const std::optional<std::string> expected =
            i <= row.kept ? std::optional<std::string>("arg" + std::to_string(i)) : std::nullopt;
        EXPECT_EQ(probe.seen[i - 1], expected) << "token " << i;
        if (expected) echo += *expected + " ";
    }
    EXPECT_EQ(output.echoes, std::vector<std::string>{echo});
}

// An API command binds position 23 from the line when the line has it, and
// asks for it when not; position 24 is never bound, not even asked for.
TEST_P(BoundsTokens, TheTwentyThirdPositionBindsAndTheTwentyFourthNever) {
    const Row row = GetParam();
    std::string line = "CTprobe_At";
    std::string echo = "CTprobe_At(";
    for (std::size_t i = 1; i <= row.size; ++i) {
        line += " " + std::to_string(i);
        if (i <= 23) echo += (i > 1 ? "," : "") + std::to_string(i);
    }
    echo += ")";

    PositionProbe at23(shell.get(), 23);
    at23.Execute(line.data(), Exec_Run);
    if (row.size >= 23) {
        EXPECT_TRUE(at23.ran);
        EXPECT_EQ(at23.value, 23);
        EXPECT_TRUE(input.asked.empty());
        EXPECT_EQ(output.echoes, std::vector<std::string>{echo});
    } else {
        EXPECT_FALSE(at23.ran);
        EXPECT_EQ(input.asked, std::vector<std::string>{"CTprobe_At( Arg23 ) Enter 'Int'"});
        EXPECT_TRUE(output.echoes.empty());
    }

    input.asked.clear();
    PositionProbe at24(shell.get(), 24);
    at24.Execute(line.data(), Exec_Run);
    EXPECT_FALSE(at24.ran);
    EXPECT_TRUE(input.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsTokens,
                         ::testing::Values(Row{22, 22}, Row{23, 23}, Row{24, 23}, Row{46, 23},
                                           Row{8400, 23}),  // 8400 arguments: a line of more than 64 KiB
                         RowName);

// ---------------------------------------------------------------------------
// The echo: 4095 characters

class BoundsEcho : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { W1T_Output::SetLoggingModeOn(); }
    void TearDown() override { SetLogging(nullptr, nullptr); }
    TempFolder folder;
};

// An echo that would be this long is held to 4095 characters in the history
// and the standard log; the next command's echo follows whole.
TEST_P(BoundsEcho, AnEchoIsHeldTo4095Characters) {
    const Row row = GetParam();
    const std::string argument = Pattern(row.size - std::string("Probe  ").size());
    const std::string full = "Probe " + argument + " ";
    ASSERT_EQ(full.size(), row.size);
    const std::string expected = full.substr(0, row.kept);
    {
        ScriptedInput input;
        W1T_Output sink;
        sink.InitLogFiles("KalderOut");
        {
            W1T_Shell shell(KalderRegistry(), &input, &sink, "Quit");
            TokenProbe probe(&shell);
            std::string line = "Probe " + argument;
            probe.Execute(line.data(), Exec_Run);
            std::string next = "Probe next";
            probe.Execute(next.data(), Exec_Run);
        }
        ASSERT_EQ(sink.GetNumHistoryEntries(), 2);
        EXPECT_TRUE(SameText(sink.GetHistoryEntry(1), expected));
        EXPECT_STREQ(sink.GetHistoryEntry(0), "Probe next ");
    }
    EXPECT_TRUE(SameText(TempFolder::Read("KalderOut.log"), expected + "\nProbe next \n"));
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsEcho,
                         ::testing::Values(Row{4094, 4094}, Row{4095, 4095}, Row{4096, 4095}, Row{8190, 4095},
                                           Row{k64KiB, 4095}),
                         RowName);

// ---------------------------------------------------------------------------
// The loop body: 4096 lines

class BoundsLoopBody : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// The buffer stores 4096 lines and refuses every further one; what it holds
// is replayed whole, the last line included.
TEST_P(BoundsLoopBody, TheBufferStores4096Lines) {
    const Row row = GetParam();
    W1T_InputFromBuffer buffer;
    std::size_t stored = 0;
    for (std::size_t i = 1; i <= row.size; ++i) {
        const int count = buffer.SetLine(("line " + std::to_string(i)).c_str());
        if (count != 0) {
            ++stored;
            ASSERT_EQ(count, static_cast<int>(i));
        }
    }
    EXPECT_EQ(stored, row.kept);
    EXPECT_EQ(buffer.GetLineCount(), static_cast<int>(row.kept));
    for (int pass = 0; pass < 2; ++pass) {
        buffer.Reset();
        std::size_t read = 0;
        while (const char* line = buffer.GetLine(0)) {
            ++read;
            ASSERT_STREQ(line, ("line " + std::to_string(read)).c_str());
        }
        EXPECT_EQ(read, row.kept) << "pass " << pass;
    }
}

// A For loop typed with a body of this many lines records the first 4096
// lines (the Next among them when it fits), silently; each pass replays
// exactly those, and the line after the Next runs once, at the top level.
TEST_P(BoundsLoopBody, AForLoopRecordsAtMost4096BodyLines) {
    const Row row = GetParam();
    std::vector<std::string> lines = {"For 2"};
    for (std::size_t i = 1; i <= row.size; ++i) lines.push_back("Assign %n CTint " + std::to_string(i));
    lines.emplace_back("Next");
    lines.emplace_back("Assign %after CTint 7");
    Type(std::move(lines));

    EXPECT_EQ(IntOf(Table(), "%n"), static_cast<CTint32>(row.kept));
    EXPECT_EQ(IntOf(Table(), "%after"), 7);
    EXPECT_TRUE(output.messages.empty()) << output.messages.front();
    // The For line, two passes over the recorded lines, the line after.
    const std::size_t recorded = std::min<std::size_t>(row.size + 1, 4096);
    ASSERT_EQ(output.echoes.size(), 2 + 2 * recorded);
    EXPECT_EQ(output.echoes.front(), "For 2 ");
    EXPECT_EQ(output.echoes[row.kept], "Assign %n CTint " + std::to_string(row.kept) + " ");
    EXPECT_EQ(output.echoes.back(), "Assign %after CTint 7 ");
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsLoopBody,
                         ::testing::Values(Row{4095, 4095}, Row{4096, 4096}, Row{4097, 4096}, Row{8192, 4096},
                                           Row{k64KiB, 4096}),
                         RowName);

// ---------------------------------------------------------------------------
// The Run nesting: 64 scripts deep

int OpenFileCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The chain's script at a level, and the lines it runs before and after its Run.
std::string Script(std::size_t level) { return "s" + std::to_string(level); }
std::string Level(std::size_t level) {
    return "Assign %level" + std::to_string(level) + " CTint " + std::to_string(level);
}
std::string Back(std::size_t level) {
    return "Assign %back" + std::to_string(level) + " CTint " + std::to_string(level);
}

class BoundsRunDepth : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// A chain of this many scripts, each running the next from its second line:
// 64 scripts run nested; the 64th is refused the next one ("Script nesting
// too deep"), and every script above fails in turn, innermost first, each
// reporting in its caller's log. The shell that ran the chain goes on, the
// depth and the open files are back where they were.
TEST_P(BoundsRunDepth, ScriptsNestAtMost64Deep) {
    const Row row = GetParam();
    // Scripts past the 65th are never looked for: a longer chain is written
    // only as far as that, with room to spare.
    const std::size_t written = std::min<std::size_t>(row.size, 130);
    for (std::size_t level = 1; level <= written; ++level) {
        std::string text = Level(level) + "\n";
        if (level < row.size) text += "Run " + Script(level + 1) + "\n";
        text += Back(level) + "\n";
        TempFolder::Write(Script(level) + ".sim", text);
    }
    const int openBefore = OpenFileCount();

    Type({"Run " + Script(1), "Assign %after CTint 7"});

    const bool refused = row.size > 64;
    for (std::size_t level = 1; level <= std::min<std::size_t>(row.size, 66); ++level) {
        const std::string name = std::to_string(level);
        EXPECT_EQ(IntOf(Table(), "%level" + name), level <= row.kept ? static_cast<CTint32>(level) : -1) << level;
        EXPECT_EQ(IntOf(Table(), "%back" + name), refused ? -1 : static_cast<CTint32>(level)) << level;
    }
    EXPECT_EQ(IntOf(Table(), "%after"), 7);
    EXPECT_EQ(W1T_RunCmd::ScriptDepth(), 0);
    EXPECT_EQ(OpenFileCount(), openBefore);
    EXPECT_EQ(output.messages, refused ? std::vector<std::string>{"Script execution failed - \"s1.sim\" on line 2."}
                                       : std::vector<std::string>{});

    // Each script's own log: its echoes and the report of the one it ran.
    for (std::size_t level = 1; level <= row.kept; ++level) {
        std::string expected = Level(level) + " \n";
        if (level < row.size) {
            expected += "Run " + Script(level + 1) + " \n";
            if (!refused) {
                expected += Back(level) + " \n";
            } else if (level < 64) {
                expected += "Script execution failed - \"" + Script(level + 1) + ".sim\" on line 2.\n";
            } else {
                expected += "Script nesting too deep - \"" + Script(level + 1) + ".sim\" not run.\n";
            }
        } else {
            expected += Back(level) + " \n";
        }
        EXPECT_EQ(TempFolder::Read(Script(level) + ".sim.log"), expected) << level;
    }
    if (refused) {
        EXPECT_EQ(TempFolder::Read(Script(65) + ".sim.log"), "<missing>");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsRunDepth,
                         ::testing::Values(Row{63, 63}, Row{64, 64}, Row{65, 64}, Row{128, 64}, Row{k64KiB, 64}),
                         RowName);

// A script that runs itself stops at the bound at once: the top-level shell
// sees one failure and goes on, with the depth and the open files back.
class BoundsRunSelf : public ::testing::Test, protected ShellFixture {};

TEST_F(BoundsRunSelf, AScriptThatRunsItselfStopsAtTheBound) {
    TempFolder::Write("self.sim", "Assign %entered CTint 1\nRun self\nAssign %left CTint 1\n");
    const int openBefore = OpenFileCount();
    Type({"Run self", "Assign %after CTint 7"});
    EXPECT_EQ(IntOf(Table(), "%entered"), 1);
    EXPECT_EQ(IntOf(Table(), "%left"), -1);
    EXPECT_EQ(IntOf(Table(), "%after"), 7);
    EXPECT_EQ(W1T_RunCmd::ScriptDepth(), 0);
    EXPECT_EQ(OpenFileCount(), openBefore);
    EXPECT_EQ(output.messages, std::vector<std::string>{"Script execution failed - \"self.sim\" on line 2."});
}

// ---------------------------------------------------------------------------
// File names

// A relative path of exactly the length, ending in ".sim", in folders of at
// most 200 characters each; created with the text as its content when the
// system can hold a path that long.
std::string ScriptPath(std::size_t length, const std::string& content) {
    constexpr std::size_t kFolderLength = 200;
    constexpr std::size_t kPathMax = 4096;
    const std::string extension = ".sim";
    std::string path;
    while (length - path.size() > kFolderLength + 1 + extension.size() + 1) path += Pattern(kFolderLength) + "/";
    const std::string folderPart = path;
    path += std::string(length - path.size() - extension.size(), 'f') + extension;
    if (length < kPathMax) {
        if (!folderPart.empty()) std::filesystem::create_directories(folderPart);
        TempFolder::Write(path, content);
    }
    return path;
}

// The script name: 255 characters, refused whole beyond

// A script source whose prompt text, beside the line buffer, can be read.
class ScriptProbe : public W1T_InputScript {
public:
    using W1T_InputScript::W1T_InputScript;
    std::string PromptText() const { return prompt; }
};

struct NameRow {
    std::size_t length;  // of the name as given, ".sim" included
    bool opened;
};

std::string NameRowName(const ::testing::TestParamInfo<NameRow>& info) {
    return "length" + std::to_string(info.param.length);
}
void PrintTo(const NameRow& row, std::ostream* out) {
    *out << "length " << row.length << (row.opened ? ", opened" : ", refused");
}

class BoundsScriptName : public ::testing::TestWithParam<NameRow> {
protected:
    TempFolder folder;
};

// A name of up to 255 characters opens its file; a longer one is refused
// whole (it is never cut to another file's name), even when the file exists.
TEST_P(BoundsScriptName, ANameOfUpTo255CharactersOpensALongerOneIsRefused) {
    const NameRow row = GetParam();
    const std::string path = ScriptPath(row.length, "Rem first\n");
    ASSERT_EQ(path.size(), row.length);
    ScriptProbe script(path.c_str());
    const char* line = script.GetLine(1);
    if (row.opened) {
        EXPECT_TRUE(script.IsOpen());
        EXPECT_EQ(script.GetFileName(), path);
        EXPECT_EQ(line != nullptr ? std::string(line) : "none", "Rem first");
    } else {
        EXPECT_FALSE(script.IsOpen());
        EXPECT_EQ(script.GetFileName(), "");
        EXPECT_EQ(line, nullptr);
    }
    EXPECT_EQ(script.PromptText(), "Kalder> ");
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsScriptName,
                         ::testing::Values(NameRow{254, true}, NameRow{255, true}, NameRow{256, false},
                                           NameRow{510, false}, NameRow{k64KiB, false}),
                         NameRowName);

// The Run file name: 255 characters, refused whole beyond

class BoundsRunName : public ::testing::TestWithParam<Row>, protected ShellFixture {};

// Run takes a name of up to 255 characters, ".sim" included, and runs the
// script; a longer name is refused whole, naming it as given, even when the
// file exists. The next line runs either way.
TEST_P(BoundsRunName, RunTakesANameOfUpTo255Characters) {
    const Row row = GetParam();
    const std::string path = ScriptPath(row.size, "Assign %ran CTint 1\n");
    ASSERT_EQ(path.size(), row.size);
    Type({"Run " + path, "Assign %after CTint 7"});
    if (row.kept != 0) {
        EXPECT_EQ(IntOf(Table(), "%ran"), 1);
        EXPECT_TRUE(output.messages.empty()) << output.messages.front();
        EXPECT_EQ(TempFolder::Read(path + ".log"), "Assign %ran CTint 1 \n");
    } else {
        EXPECT_EQ(IntOf(Table(), "%ran"), -1);
        ASSERT_EQ(output.messages.size(), 1u);
        EXPECT_TRUE(SameText(output.messages[0], "Unable to see file \"" + path + "\"..."));
    }
    EXPECT_EQ(IntOf(Table(), "%after"), 7);
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsRunName,
                         ::testing::Values(Row{254, 254}, Row{255, 255}, Row{256, 0}, Row{510, 0}, Row{k64KiB, 0}),
                         RowName);

// The log file names: base names of 255 characters

class BoundsLogFileName : public ::testing::TestWithParam<Row> {
protected:
    TempFolder folder;
};

// The files found under the folder, folders aside.
std::vector<std::string> FilesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) files.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A base name of up to 255 characters gets its two log files, ".err" and
// ".log" behind it; a longer one gets none, and no file of a cut name is
// made in its place.
TEST_P(BoundsLogFileName, ABaseNameOfUpTo255CharactersGetsItsLogs) {
    const Row row = GetParam();
    // The base name's folders exist; the base itself is no file.
    const std::string base = ScriptPath(row.size, "");
    ASSERT_EQ(base.size(), row.size);
    std::error_code ignored;
    std::filesystem::remove(base, ignored);
    const bool fits = row.kept != 0;
    EXPECT_EQ(LogFileName(base.c_str(), ".log"), fits ? base + ".log" : "");
    EXPECT_EQ(LogFileName(base.c_str(), ".err"), fits ? base + ".err" : "");
    {
        W1T_Output sink;
        sink.InitLogFiles(base.c_str());
        sink.StandardLogAndHistoryLog("Rem logged ");
    }
    const std::vector<std::string> expected =
        fits ? std::vector<std::string>{base + ".err", base + ".log"} : std::vector<std::string>{};
    EXPECT_EQ(FilesUnder(folder.Path()), expected);
    if (fits) {
        EXPECT_EQ(TempFolder::Read(base + ".log"), "Rem logged \n");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsLogFileName,
                         ::testing::Values(Row{254, 254}, Row{255, 255}, Row{256, 0}, Row{510, 0}, Row{k64KiB, 0}),
                         RowName);

// ---------------------------------------------------------------------------
// The error text for the console: 200 characters, terminator included

class BoundsErrorText : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { W1T_Output::SetLoggingModeOn(); }
    TempFolder folder;
};

// An error with a line number is composed as "Error at line %d, %s" and a
// line end for the console and the standard log in 200 characters: a longer
// one is cut to its first 199. The error log gets the whole text.
TEST_P(BoundsErrorText, AnErrorForTheConsoleIsCutTo199Characters) {
    const Row row = GetParam();
    const std::string prefix = "Error at line 3, ";
    const std::string text = Pattern(row.size - prefix.size() - 1);
    const std::string composed = prefix + text + "\n";
    ASSERT_EQ(composed.size(), row.size);
    const std::string shown = composed.substr(0, row.kept) + "\n";
    {
        CapturingOutput sink;
        sink.InitLogFiles("KalderOut");
        sink.FullErrorLog(text.c_str(), 3);
        EXPECT_TRUE(SameText(sink.Take(), shown));
    }
    EXPECT_TRUE(SameText(TempFolder::Read("KalderOut.log"), shown));
    EXPECT_TRUE(SameText(TempFolder::Read("KalderOut.err"),
                         "New Run --------------------------------------------\n" + prefix + text + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsErrorText,
                         ::testing::Values(Row{199, 199}, Row{200, 199}, Row{201, 199}, Row{400, 199},
                                           Row{k64KiB, 199}),
                         RowName);

}  // namespace
