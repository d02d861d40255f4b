// Bounds tables of the input sources: the console line of 4095 characters
// (HostReadLine and the console source over it), the prompt answer of 255
// and the script line of 4095. Every row gives a
// length at and around the bound and checks what is kept and that the data
// beside the buffer (a guard, the prompt text, the next line) is untouched.
//
// The console reads standard input through a buffer of the process's own
// that remembers the end of input for good, so each console row runs in a
// child process whose standard input is a file. The parent never reads
// standard input itself.

#include "bounds_texts.h"
#include "commands/command_tables.h"
#include "io/console.h"
#include "io/input.h"
#include "io/log.h"
#include "io/script.h"
#include "platform/host/host.h"
#include "shell/instruction.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "test_shell.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::size_t k64KiB = 65536;
constexpr unsigned char kGuardByte = 0x5A;
constexpr std::size_t kGuardSize = 16;

struct Row {
    std::size_t length;  // the length fed in
    std::size_t kept;    // what the documented bound keeps of it
};

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return "length" + std::to_string(info.param.length); }
void PrintTo(const Row& row, std::ostream* out) { *out << "length " << row.length << ", kept " << row.kept; }

// ---------------------------------------------------------------------------
// Running console reads in a child

// Runs the body in a child process whose standard input is a file holding the
// given bytes, with the console module switched on, and answers the records
// the body made; a child that did not exit normally answers one record saying
// how it ended (a fortified build aborts at an overflow it sees).
std::vector<std::string> InChild(const std::string& input, const std::function<std::vector<std::string>()>& body) {
    TempFolder::Write("stdin.txt", input);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) return {"fork failed"};
    if (child == 0) {
        const int file = open("stdin.txt", O_RDONLY);
        if (file < 0 || dup2(file, STDIN_FILENO) < 0) _exit(3);
        close(file);
        ConfigureInputOutput();
        const std::vector<std::string> records = body();
        std::FILE* report = std::fopen("report.bin", "wb");
        if (report == nullptr) _exit(4);
        for (const std::string& record : records) {
            std::fprintf(report, "%zu\n", record.size());
            std::fwrite(record.data(), 1, record.size(), report);
        }
        _exit(std::fclose(report) == 0 ? 0 : 5);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return {"the child was lost"};
    if (!WIFEXITED(status)) return {"the child died of signal " + std::to_string(WTERMSIG(status))};
    if (WEXITSTATUS(status) != 0) return {"the child exited with " + std::to_string(WEXITSTATUS(status))};

    const std::string report = TempFolder::Read("report.bin");
    std::vector<std::string> records;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find('\n', at);
        if (end == std::string::npos) return {"a damaged report"};
        const std::size_t size = std::stoul(report.substr(at, end - at));
        records.push_back(report.substr(end + 1, size));
        at = end + 1 + size;
    }
    return records;
}

const char* ReadResultName(HostReadResult_e result) {
    switch (result) {
        case HostRead_Line:
            return "line";
        case HostRead_Interrupted:
            return "interrupted";
        case HostRead_EndOfFile:
            return "end";
    }
    return "?";
}

// A console source whose prompt text, the field beside its line buffer, can
// be read, and with a guard of its own behind the base's fields.
class ConsoleProbe : public W1T_Input {
public:
    ConsoleProbe() { std::memset(guard, kGuardByte, sizeof guard); }
    std::string PromptText() const { return prompt; }
    bool GuardIntact() const {
        for (unsigned char byte : guard) {
            if (byte != kGuardByte) return false;
        }
        return true;
    }

private:
    unsigned char guard[kGuardSize];
};

// ---------------------------------------------------------------------------
// The console line: 4095 characters

class BoundsConsoleLine : public ::testing::TestWithParam<Row> {
protected:
    TempFolder folder;
};

// HostReadLine into a buffer of 4096 with a guard behind it: the line gives
// its first 4095 characters, the rest of that input line is dropped (it does
// not become a line of its own) and the guard is untouched.
TEST_P(BoundsConsoleLine, HostReadLineKeepsTheFirst4095AndDropsTheRest) {
    const Row row = GetParam();
    const std::vector<std::string> records = InChild(Pattern(row.length) + "\nnext\n", [] {
        struct {
            char buffer[kLineSize];
            unsigned char guard[kGuardSize];
        } area{};
        std::memset(area.guard, kGuardByte, sizeof area.guard);
        std::vector<std::string> made;
        for (int read = 0; read < 3; ++read) {
            const HostReadResult_e result = HostReadLine(area.buffer, sizeof area.buffer);
            made.emplace_back(ReadResultName(result));
            made.emplace_back(area.buffer);
            bool intact = true;
            for (unsigned char byte : area.guard) intact = intact && byte == kGuardByte;
            made.emplace_back(intact ? "guard intact" : "guard overwritten");
        }
        return made;
    });
    EXPECT_EQ(Described(records), Described({"line", Pattern(row.kept), "guard intact", "line", "next", "guard intact",
                                             "end", "", "guard intact"}));
}

// The console source reads through the console module into its line buffer
// of 4096; the prompt text beside that buffer keeps "Kalder> ". A last line
// without a line feed is cut the same way.
TEST_P(BoundsConsoleLine, TheConsoleSourceKeepsTheFirst4095AndItsPrompt) {
    const Row row = GetParam();
    auto readAll = [] {
        ConsoleProbe console;
        std::vector<std::string> made;
        for (int read = 0; read < 3; ++read) {
            const char* line = console.GetLine(0);
            made.emplace_back(line != nullptr ? line : "none");
            made.push_back(console.PromptText());
        }
        made.emplace_back(console.GuardIntact() ? "guard intact" : "guard overwritten");
        return made;
    };
    EXPECT_EQ(Described(InChild(Pattern(row.length) + "\nnext\n", readAll)),
              Described({Pattern(row.kept), "Kalder> ", "next", "Kalder> ", "none", "Kalder> ", "guard intact"}));
    EXPECT_EQ(Described(InChild("first\n" + Pattern(row.length), readAll)),
              Described({"first", "Kalder> ", Pattern(row.kept), "Kalder> ", "none", "Kalder> ", "guard intact"}));
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsConsoleLine,
                         ::testing::Values(Row{4094, 4094}, Row{4095, 4095}, Row{4096, 4095}, Row{8190, 4095},
                                           Row{k64KiB, 4095}),
                         RowName);

// ---------------------------------------------------------------------------
// The prompt answer: 255 characters

// A command that asks for its one argument and keeps what it got.
class AskingCmd : public W1T_Command {
public:
    using W1T_Command::W1T_Command;
    const char* Name() override { return "Probe"; }
    const char* Help() override { return "<a>            - Ask for one argument."; }

    std::optional<std::string> got;

protected:
    W1T_EndResult_e ExecuteCommand() override {
        const char* token = RequireToken(1, "Enter thing");
        got = token != nullptr ? std::optional<std::string>(token) : std::nullopt;
        CanExecute();
        return W1T_Continue;
    }
};

class BoundsPromptAnswer : public ::testing::TestWithParam<Row> {
protected:
    TempFolder folder;
};

// A console answer is cut to its first 255 characters; the rest of the typed
// line is dropped, so the next prompt gets the next line whole.
TEST_P(BoundsPromptAnswer, AConsoleAnswerKeepsTheFirst255) {
    const Row row = GetParam();
    const std::vector<std::string> records = InChild(Pattern(row.length) + "\nsecond\n", [] {
        ConsoleProbe console;
        std::vector<std::string> made;
        for (int ask = 0; ask < 3; ++ask) {
            const std::optional<std::string> answer = console.PromptForItem("Probe", "( Arg1 ) ", "Enter thing");
            made.push_back(answer.value_or("none"));
            made.push_back(console.PromptText());
        }
        made.emplace_back(console.GuardIntact() ? "guard intact" : "guard overwritten");
        return made;
    });
    EXPECT_EQ(Described(records),
              Described({Pattern(row.kept), "Kalder> ", "second", "Kalder> ", "none", "Kalder> ", "guard intact"}));
}

// The same answer through a command's prompt: the argument and its echo hold
// the 255 characters, and the next command's prompt gets the next line.
TEST_P(BoundsPromptAnswer, ACommandsArgumentFromTheConsoleHolds255) {
    const Row row = GetParam();
    const std::vector<std::string> records = InChild(Pattern(row.length) + "\nsecond\n", [] {
        ConsoleProbe console;
        RecordingOutput output;
        std::vector<std::string> made;
        {
            W1T_Shell shell(KalderRegistry(), &console, &output, "Quit");
            AskingCmd command(&shell);
            for (int run = 0; run < 2; ++run) {
                char line[] = "Probe";
                command.Execute(line, Exec_Run);
                made.push_back(command.got.value_or("none"));
            }
        }
        SetLogging(nullptr, nullptr);
        for (const std::string& echo : output.echoes) made.push_back(echo);
        return made;
    });
    EXPECT_EQ(Described(records),
              Described({Pattern(row.kept), "second", "Probe " + Pattern(row.kept) + " ", "Probe second "}));
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsPromptAnswer,
                         ::testing::Values(Row{254, 254}, Row{255, 255}, Row{256, 255}, Row{510, 255},
                                           Row{k64KiB, 255}),
                         RowName);

// ---------------------------------------------------------------------------
// The script line: 4095 characters

// A script source whose prompt text, beside the line buffer, can be read.
class ScriptProbe : public W1T_InputScript {
public:
    using W1T_InputScript::W1T_InputScript;
    std::string PromptText() const { return prompt; }
};

class BoundsScriptLine : public ::testing::TestWithParam<Row> {
protected:
    TempFolder folder;
};

// A script line gives its first 4095 characters, with line feeds and with
// carriage return and line feed; its tail never becomes a line, the next
// line comes whole with its own number, and the prompt text is untouched.
TEST_P(BoundsScriptLine, AScriptLineKeepsTheFirst4095) {
    const Row row = GetParam();
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        TempFolder::Write("long.sim", Pattern(row.length) + lineEnd + "next" + lineEnd);
        ScriptProbe script("long");
        std::vector<std::string> made;
        for (int read = 0; read < 3; ++read) {
            const char* line = script.GetLine(1);
            made.emplace_back(line != nullptr ? line : "none");
            made.push_back(std::to_string(script.GetLineNumber()));
            made.push_back(script.PromptText());
        }
        EXPECT_EQ(Described(made),
                  Described({Pattern(row.kept), "1", "Kalder> ", "next", "2", "Kalder> ", "none", "2", "Kalder> "}))
            << (lineEnd == "\n" ? "LF" : "CRLF");
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BoundsScriptLine,
                         ::testing::Values(Row{4094, 4094}, Row{4095, 4095}, Row{4096, 4095}, Row{8190, 4095},
                                           Row{k64KiB, 4095}),
                         RowName);

}  // namespace
