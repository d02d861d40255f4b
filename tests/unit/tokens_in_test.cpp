// TokensIn walks a line once; every token it stores is the one ParseLine
// gives for that index, and the echo rebuilt from them is the same.
#include "shell/instruction.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A command that opens the tokenizer to the test; it is bound to no shell.
class SplitProbe : public W1T_Command {
public:
    SplitProbe() : W1T_Command(nullptr) {}
    const char* Name() override { return "CTkvs_NumElements"; }
    const char* Help() override { return "tokenizer probe"; }
    using W1T_Instruction::GetToken;
    using W1T_Instruction::TokensIn;
    using W1T_Instruction::WipeTokens;

protected:
    W1T_EndResult_e ExecuteCommand() override { return W1T_Continue; }
};

// Lines of every shape the tokenizer knows: blanks and call form, every
// separator, quoted texts with escapes, quotes that run to the end of the
// line or touch a word, a backslash at the very end, more tokens than are
// read, no tokens at all.
const char* const kLines[] = {
    "",
    "   ",
    "CTkvs_PutInt %k @1 42 %e",
    "CTkvs_PutString(%k,@2,\"some text\",%e)",
    "  Assign\t%s\vCTstring\f\"a \\\"quoted\\\" text\"\r\n",
    "Assign %s CTstring \"unterminated text %e",
    "Assign %s CTstring \"ends in a backslash\\",
    "Assign %s CTstring \"\\\\\" %after",
    "Assign %s \"\" \"\" %after",
    "word\"glued quote\"after more",
    "\"quoted command\" %a %b",
    "\"unterminated command %a %b",
    "Cmd ((,,)) a,,b)(c",
    "Cmd \\ \\\\ \"\\",
    "Cmd \xe9t\xe9 \x80\xff %v",
    "Cmd 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30",
    "Cmd 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 \"23 and the rest",
    "Cmd a\"b\"c\"d e",
};

TEST(TokensIn, EveryTokenIsTheOneParseLineGivesForItsIndex) {
    SplitProbe probe;
    for (const char* line : kLines) {
        int highest = 0;
        for (int round = 0; round < 2; ++round) {  // the second over the tokens the first left
            highest = probe.TokensIn(line);
            EXPECT_STREQ(probe.GetToken(0), "CTkvs_NumElements") << line;
            for (short index = 1; index < static_cast<short>(W1T_Instruction::kMaxTokens); ++index) {
                const std::optional<std::string> expected = W1T_Instruction::ParseLine(line, index);
                const char* token = probe.GetToken(index);
                if (expected) {
                    ASSERT_NE(token, nullptr) << line << " @" << index;
                    EXPECT_EQ(token, *expected) << line << " @" << index;
                } else {
                    EXPECT_EQ(token, nullptr) << line << " @" << index;
                }
            }
        }
        int expectedHighest = 0;
        for (short index = 1; index < static_cast<short>(W1T_Instruction::kMaxTokens); ++index) {
            if (W1T_Instruction::ParseLine(line, index)) expectedHighest = index;
        }
        EXPECT_EQ(highest, expectedHighest) << line;
        probe.WipeTokens();
    }
}

TEST(TokensIn, ALineWithTokensThenOneWithoutLeavesNone) {
    SplitProbe probe;
    EXPECT_EQ(probe.TokensIn("Cmd a b c"), 3);
    EXPECT_STREQ(probe.GetToken(3), "c");
    EXPECT_EQ(probe.TokensIn("Cmd"), 0);
    EXPECT_EQ(probe.GetToken(1), nullptr);
    EXPECT_EQ(probe.TokensIn(nullptr), 0);
    EXPECT_STREQ(probe.GetToken(0), "CTkvs_NumElements");
    EXPECT_EQ(probe.GetToken(1), nullptr);
}

}  // namespace
