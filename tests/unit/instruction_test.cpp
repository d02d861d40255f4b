#include "shell/instruction.h"

#include "commands/command_tables.h"
#include "io/input.h"
#include "io/log.h"
#include "io/output.h"
#include "shell/shell.h"
#include "test_shell.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Answer = std::optional<std::string>;

// A command that takes a given number of arguments through the prompt loop
// and records what it saw; it may leave out CanExecute or call it twice.
class ProbeCmd : public W1T_Command {
public:
    ProbeCmd(W1T_Shell* shell, const char* name, int arguments)
        : W1T_Command(shell), name(name), arguments(arguments) {}
    const char* Name() override { return name; }
    const char* Help() override { return "<a> <b>        - Probe the instruction base."; }

    // The protected operations, for the tests that drive them directly.
    using W1T_Instruction::GetToken;
    using W1T_Instruction::SetToken;
    using W1T_Instruction::TokensIn;
    using W1T_Instruction::WipeTokens;

    int canExecuteCalls = 1;
    std::vector<int> canExecuteAnswers;
    std::vector<Answer> seen;
    int argumentStateSeen = 0;

protected:
    W1T_EndResult_e ExecuteCommand() override {
        seen.clear();
        for (int index = 1; index <= arguments; ++index) {
            const char* token = RequireToken(index, "Enter thing");
            seen.push_back(token != nullptr ? Answer(token) : std::nullopt);
        }
        argumentStateSeen = ArgumentState();
        for (int call = 0; call < canExecuteCalls; ++call) canExecuteAnswers.push_back(CanExecute());
        return W1T_LoopEnd;  // distinctive: Execute hands back the command's own result
    }

private:
    const char* name;
    int arguments;
};

class InstructionTest : public ::testing::Test {
protected:
    void TearDown() override {
        shell.reset();
        SetLogging(nullptr, nullptr);
    }
    std::unique_ptr<ProbeCmd> Probe(const char* name, int arguments) {
        return std::make_unique<ProbeCmd>(shell.get(), name, arguments);
    }

    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit");
};

// Every token of the line, by ParseLine from index 0 on. Checks that once an
// index has no token, no later index has one either.
std::vector<std::string> AllTokens(const char* line) {
    std::vector<std::string> tokens;
    bool ended = false;
    for (short index = 0; index < 40; ++index) {
        const std::optional<std::string> token = W1T_Instruction::ParseLine(line, index);
        if (!token) {
            ended = true;
            continue;
        }
        EXPECT_FALSE(ended) << "a token after the end of the list at " << index << " in " << line;
        tokens.push_back(*token);
    }
    return tokens;
}

struct TokenCase {
    const char* line;
    std::vector<std::string> tokens;
};

TEST(Tokenizer, SplitsLinesIntoTokens) {
    const std::vector<TokenCase> cases = {
        {"CTgrp_Create(g, s, x)", {"CTgrp_Create", "g", "s", "x"}},
        {"CTgrp_Create g s x", {"CTgrp_Create", "g", "s", "x"}},
        {"  CTgrp_Create ( g ,s,x ) ", {"CTgrp_Create", "g", "s", "x"}},
        // Two commas in a row make no empty token.
        {"CTses_Create(s1,,ti)", {"CTses_Create", "s1", "ti"}},
        {"CTses_Create(%s,\"\",0,%empty,%t,SYNC)", {"CTses_Create", "%s", "\"\"", "0", "%empty", "%t", "SYNC"}},
        // Quoted tokens keep their quotes, commas, blanks and parentheses.
        {"Assign %s CTstring \"a, b (c)\" x", {"Assign", "%s", "CTstring", "\"a, b (c)\"", "x"}},
        // Escapes are resolved; an escaped quote does not end the token.
        {"Run \"a\\\"b\\\\c\" next", {"Run", "\"a\"b\\c\"", "next"}},
        {"Run \"a\\nb\"", {"Run", "\"anb\""}},
        // A trailing backslash is dropped, and the quote closed.
        {"Run \"abc\\", {"Run", "\"abc\""}},
        // An unterminated quote is closed and ends the list.
        {"Run x \"abc def, g", {"Run", "x", "\"abc def, g\""}},
        {"Run \"abc", {"Run", "\"abc\""}},
        // A quoted part directly behind a word is a token of its own.
        {"Run abc\"def\"", {"Run", "abc", "\"def\""}},
        {"Run \"abc\"def", {"Run", "\"abc\"", "def"}},
        {"Run a\"b c\"d", {"Run", "a", "\"b c\"", "d"}},
        // Carriage returns, tabs and the other white space separate.
        {"Run\ttest\r", {"Run", "test"}},
        {"\t Run ,( x )\r\n\f\vy", {"Run", "x", "y"}},
        // Bytes outside the 7-bit range are ordinary characters.
        {"Run \xe9t\xe9 \xa0x", {"Run", "\xe9t\xe9", "\xa0x"}},
        {"", {}},
        {"  ,() \r\t", {}},
    };
    for (const TokenCase& c : cases) EXPECT_EQ(AllTokens(c.line), c.tokens) << c.line;
    EXPECT_EQ(W1T_Instruction::ParseLine(nullptr, 0), std::nullopt);
}

TEST(Tokenizer, SeparatorsAreWhiteSpaceParenthesesAndCommas) {
    for (char c : std::string(" \t\n\r\f\v(),")) EXPECT_EQ(isspaceable(c), 1) << static_cast<int>(c);
    for (char c : std::string("a_%\"\\.;[]{}-0\xe9\xa0")) EXPECT_EQ(isspaceable(c), 0) << static_cast<int>(c);
    EXPECT_EQ(isspaceable('\0'), 0);
}

TEST(Tokenizer, APromptAnswerIsReducedToItsFirstToken) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "abc"},
        {"  abc def", "abc"},
        {"(x,y)", "x"},
        {"abc\"def\"", "abc"},
        {"\"a b\"c", "\"a b\""},
        {"\"a\\\"b", "\"a\"b\""},
        {"\"tail\\", "\"tail\""},
        {"\tfoo\r", "foo"},
        // Only separators: the empty text, not none.
        {"   ", ""},
        {" , ", ""},
    };
    for (const auto& [answer, reduced] : cases) {
        std::string text = answer;
        W1T_Instruction::ReduceAnswer(text);
        EXPECT_EQ(text, reduced) << answer;
    }
}

struct EchoCase {
    const char* name;
    int arguments;
    const char* line;
    Exec_e mode;
    std::vector<Answer> answers;
    std::vector<std::string> echoes;  // what reached the standard log and history
    int canExecute;
    int argumentState;
};

TEST_F(InstructionTest, EchoesTheCompletedLineOnce) {
    const std::vector<EchoCase> cases = {
        // Canonical name, single blanks, a final blank.
        {"Run", 1, "run  test", Exec_Run, {}, {"Run test "}, 1, 1},
        // No arguments: the name and two blanks.
        {"Exit", 0, "exit", Exec_Run, {}, {"Exit  "}, 1, 1},
        {"Exit", 0, "Exit  extra words", Exec_Run, {}, {"Exit extra words "}, 1, 1},
        {"Probe", 2, "probe(a,,b)", Exec_Run, {}, {"Probe a b "}, 1, 1},
        // Prompted arguments are reduced and filled in.
        {"Probe", 2, "Probe", Exec_Run, {"  x y", "\"q r\" s"}, {"Probe x \"q r\" "}, 1, 1},
        // An answer of only separators is an empty argument.
        {"Probe", 1, "Probe", Exec_Run, {" , "}, {"Probe  "}, 1, 1},
        // While a loop body is recorded: prompted, echoed, not executed.
        {"Probe", 2, "Probe a", Exec_NoRun, {"b"}, {"Probe a b "}, 0, 1},
        // An abandoned prompt: no echo, nothing more asked, not executed.
        {"Probe", 2, "Probe", Exec_Run, {std::nullopt, "never"}, {}, 0, -1},
        {"Probe", 2, "Probe a", Exec_NoRun, {std::nullopt}, {}, 0, -1},
    };
    for (const EchoCase& c : cases) {
        output.echoes.clear();
        input.answers.assign(c.answers.begin(), c.answers.end());
        auto probe = Probe(c.name, c.arguments);
        EXPECT_EQ(probe->Execute(const_cast<char*>(c.line), c.mode), W1T_LoopEnd) << c.line;
        EXPECT_EQ(output.echoes, c.echoes) << c.line;
        EXPECT_EQ(probe->canExecuteAnswers, std::vector<int>{c.canExecute}) << c.line;
        EXPECT_EQ(probe->argumentStateSeen, c.argumentState) << c.line;
        EXPECT_TRUE(output.errors.empty()) << c.line;
    }
}

TEST_F(InstructionTest, PromptsAskThroughTheShellsInputWithTheArgumentLabel) {
    input.answers = {"first", std::nullopt};
    auto probe = Probe("Probe", 3);
    probe->Execute(const_cast<char*>("Probe"), Exec_Run);
    EXPECT_EQ(input.asked, (std::vector<std::string>{"Probe( Arg1 ) Enter thing", "Probe( Arg2 ) Enter thing"}));
    EXPECT_EQ(probe->seen, (std::vector<Answer>{"first", std::nullopt, std::nullopt}));
    EXPECT_TRUE(output.echoes.empty());
}

TEST_F(InstructionTest, ACommandThatNeverCallsCanExecuteIsReportedAndEchoedAfterwards) {
    auto probe = Probe("Probe", 1);
    probe->canExecuteCalls = 0;
    EXPECT_EQ(probe->Execute(const_cast<char*>("Probe a"), Exec_Run), W1T_LoopEnd);
    EXPECT_EQ(output.errors,
              std::vector<std::string>{"VX-SHELL internal error. Instruction 'Probe' didn't call CanExecute()\n@0"});
    EXPECT_EQ(output.echoes, std::vector<std::string>{"Probe a "});
}

TEST_F(InstructionTest, ASecondCanExecuteEchoesNothingMore) {
    auto probe = Probe("Probe", 1);
    probe->canExecuteCalls = 2;
    probe->Execute(const_cast<char*>("Probe a"), Exec_Run);
    EXPECT_EQ(output.echoes, std::vector<std::string>{"Probe a "});
    EXPECT_EQ(probe->canExecuteAnswers, (std::vector<int>{1, 1}));
    EXPECT_TRUE(output.errors.empty());
}

TEST_F(InstructionTest, TheEchoIsHeldTo4095Characters) {
    const std::string a(2000, 'a'), b(2000, 'b'), c(2000, 'c');
    const std::string line = "Probe " + a + " " + b + " " + c;
    auto probe = Probe("Probe", 3);
    probe->Execute(const_cast<char*>(line.c_str()), Exec_Run);
    ASSERT_EQ(output.echoes.size(), 1u);
    EXPECT_EQ(output.echoes[0], ("Probe " + a + " " + b + " " + c + " ").substr(0, 4095));

    output.echoes.clear();
    const std::string fits(4095 - std::string("Probe  ").size(), 'f');
    probe = Probe("Probe", 1);
    probe->Execute(const_cast<char*>(("Probe " + fits).c_str()), Exec_Run);
    EXPECT_EQ(output.echoes, std::vector<std::string>{"Probe " + fits + " "});
}

TEST_F(InstructionTest, TokensBeyondTheTwentyThirdAreNeverRead) {
    std::string line = "probe";
    std::string echoed = "Probe";
    for (int index = 1; index <= 30; ++index) {
        line += " a" + std::to_string(index);
        if (index <= 23) echoed += " a" + std::to_string(index);
    }
    auto probe = Probe("Probe", 0);
    EXPECT_EQ(probe->TokensIn(line.c_str()), 23);
    EXPECT_STREQ(probe->GetToken(0), "Probe");
    EXPECT_STREQ(probe->GetToken(23), "a23");
    EXPECT_EQ(probe->GetToken(24), nullptr);
    EXPECT_EQ(probe->GetToken(-1), nullptr);
    EXPECT_EQ(probe->SetToken(24, "x"), 0);
    EXPECT_EQ(probe->SetToken(-1, "x"), 0);
    probe->WipeTokens();

    probe->Execute(const_cast<char*>(line.c_str()), Exec_Run);
    EXPECT_EQ(output.echoes, std::vector<std::string>{echoed + " "});
}

TEST_F(InstructionTest, TheEchoEndsAtTheFirstMissingTokenAndAnswersItsIndex) {
    auto probe = Probe("Probe", 0);
    EXPECT_EQ(probe->TokensIn("x a b c"), 3);
    EXPECT_EQ(probe->TokensOut('(', ',', ')'), 4);
    EXPECT_EQ(output.echoes, std::vector<std::string>{"Probe(a,b,c)"});
    // Nothing is pending any more.
    EXPECT_EQ(probe->TokensOut(' ', ' ', ' '), 0);

    EXPECT_EQ(probe->SetToken(2, std::nullopt), 1);  // pending again
    EXPECT_EQ(probe->TokensOut(' ', ' ', ' '), 2);
    EXPECT_EQ(output.echoes.back(), "Probe a ");
    EXPECT_EQ(probe->SetToken(2, nullptr), 1);
    EXPECT_EQ(probe->GetToken(2), nullptr);
}

TEST_F(InstructionTest, ExecuteLeavesNoTokensBehind) {
    auto probe = Probe("Probe", 1);
    probe->Execute(const_cast<char*>("Probe a"), Exec_Run);
    for (long index = 0; index < 24; ++index) EXPECT_EQ(probe->GetToken(index), nullptr) << index;
    // The next Execute starts afresh: the argument state is in order again.
    input.answers = {std::nullopt};
    probe->Execute(const_cast<char*>("Probe"), Exec_Run);
    EXPECT_EQ(probe->argumentStateSeen, -1);
    probe->Execute(const_cast<char*>("Probe b"), Exec_Run);
    EXPECT_EQ(probe->argumentStateSeen, 1);
    EXPECT_EQ(output.echoes, (std::vector<std::string>{"Probe a ", "Probe b "}));
}

}  // namespace
