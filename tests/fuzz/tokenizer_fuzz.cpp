// The tokenizer: ParseLine at every index, TokensIn, and the reduction of a
// prompt answer (as the console source cuts and reduces it). Checks that
// every token is what the rules make it: an unquoted token is not empty and
// holds no separator and no double quote; a quoted one is led and closed by
// its double quotes; TokensIn fills exactly what ParseLine answers.

#include "io/input.h"
#include "io/limits.h"
#include "shell/instruction.h"
#include "fuzz_support.h"

#include <optional>
#include <string>

namespace {

// ParseLine is asked past the 24 tokens of an instruction too.
constexpr short kIndicesAsked = W1T_Instruction::kMaxTokens + 2;

// An instruction that only tokenizes.
class TokenProbe : public W1T_Instruction {
public:
    TokenProbe() : W1T_Instruction(nullptr) {}
    const char* Help() override { return "tokenizer probe"; }
    const char* Name() override { return "Probe"; }
    W1T_EndResult_e Execute(char*, Exec_e) override { return W1T_Continue; }
    using W1T_Instruction::GetToken;
    using W1T_Instruction::TokensIn;
};

// A console source whose one line is the input.
class OneLineInput : public W1T_Input {
public:
    explicit OneLineInput(std::string text) : line(std::move(text)) {}
    char* GetLine(long) override { return line.data(); }

private:
    std::string line;
};

void CheckToken(const std::string& token) {
    fuzz::Check(!token.empty(), "a token is never empty");
    if (token.front() == '"') {
        fuzz::Check(token.size() >= 2 && token.back() == '"', "a quoted token keeps both its quotes");
        return;
    }
    for (const char c : token) {
        fuzz::Check(isspaceable(c) == 0, "an unquoted token holds no separator");
        fuzz::Check(c != '"', "an unquoted token holds no double quote");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The line as the shell has it: up to its first NUL.
    const std::string line(fuzz::AsText(data, size).substr(0, fuzz::AsText(data, size).find('\0')));

    std::optional<std::string> tokens[kIndicesAsked];
    for (short index = 0; index < kIndicesAsked; ++index) {
        tokens[index] = W1T_Instruction::ParseLine(line.c_str(), index);
        if (tokens[index]) CheckToken(*tokens[index]);
    }
    fuzz::Check(!W1T_Instruction::ParseLine(nullptr, 0), "no line has no token");

    TokenProbe probe;
    const int highest = probe.TokensIn(line.c_str());
    fuzz::Check(highest >= 0 && highest < static_cast<int>(W1T_Instruction::kMaxTokens), "TokensIn answers an index");
    fuzz::Check(std::string(probe.GetToken(0)) == "Probe", "token 0 is the name");
    for (long index = 1; index < static_cast<long>(W1T_Instruction::kMaxTokens); ++index) {
        const char* token = probe.GetToken(index);
        const auto& parsed = tokens[index];
        fuzz::Check((token != nullptr) == parsed.has_value(), "TokensIn fills what ParseLine finds");
        if (token != nullptr) fuzz::Check(*parsed == token, "TokensIn stores what ParseLine answers");
        if (index > highest) fuzz::Check(token == nullptr, "nothing is filled past the highest index");
    }
    fuzz::Check(probe.GetToken(-1) == nullptr && probe.GetToken(W1T_Instruction::kMaxTokens) == nullptr,
                "no token outside the 24");

    std::string reduced = line;
    W1T_Instruction::ReduceAnswer(reduced);
    fuzz::Check(reduced == tokens[0].value_or(std::string()), "an answer reduces to its first token");

    // The console's reading of a prompt answer: cut to the answer bound, and
    // none for an empty one; then reduced.
    OneLineInput input(line);
    std::optional<std::string> answer = input.PromptForItem("Probe", "( Arg1 ) ", "Enter");
    fuzz::Check(answer.has_value() == !line.empty(), "only an empty answer is none");
    if (answer) {
        fuzz::Check(answer->size() < kAnswerSize && line.compare(0, answer->size(), *answer) == 0,
                    "an answer is the line's start, within its bound");
        W1T_Instruction::ReduceAnswer(*answer);
        if (!answer->empty()) CheckToken(*answer);
    }
    return 0;
}
