/*
 * Checks how script lines come in and how messages and echoes go out. Script files are written
 * into a temporary folder and read back line by line, while a buffer input holds its lines in
 * memory so that they can be replayed. The output sinks are handed texts directly and judged by
 * the log files they leave or by the calls that reach a recording sink. SetLogging joins one input
 * with one output, which is how a prompt that cannot be answered finds where to report. Both are
 * locals of a test, so the fixture clears the pair afterwards.
 */
#include "io/buffer.h"
#include "io/log.h"
#include "io/script.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// An output sink that records what it is sent, by route, and answers with
// numbers of its own so that forwarding can be seen.
class RecordingOutput : public W1T_Output {
public:
    unsigned StandardLogAndHistoryLog(const char* text) override {
        calls.push_back("history:" + std::string(text));
        return 7;
    }
    unsigned StdOutAndStandardLog(const char* text, long newline) override {
        // The newline flag is kept as a suffix, so a call with the right text but the wrong flag
        // still differs.
        calls.push_back("message:" + std::string(text) + (newline != 0 ? "|nl" : ""));
        return 8;
    }
    unsigned StdOut(const char* text, long newline) override {
        calls.push_back("stdout:" + std::string(text) + (newline != 0 ? "|nl" : ""));
        return 9;
    }
    unsigned FullErrorLog(const char* text, long line) override {
        calls.push_back("error:" + std::string(text) + "@" + std::to_string(line));
        return 6;
    }
    void Pause() override { calls.emplace_back("pause"); }
    long HelpPause() override {
        calls.emplace_back("helppause");
        return 0;
    }

    std::vector<std::string> calls;
};

class ScriptIoTest : public ::testing::Test {
protected:
    void SetUp() override { W1T_Output::SetLoggingModeOn(); }
    void TearDown() override { SetLogging(nullptr, nullptr); }

    TempFolder folder;
};

// Every line the script delivers, with the line number after each.
std::vector<std::pair<std::string, int>> Delivered(W1T_InputScript& script) {
    // A null from GetLine ends the loop. Each text is copied into a string, so the list does not
    // depend on what the script does with its line storage.
    std::vector<std::pair<std::string, int>> lines;
    while (const char* line = script.GetLine(1)) lines.emplace_back(line, script.GetLineNumber());
    return lines;
}

struct ScriptCase {
    std::string content;
    // The text and its line number in the file, counted from 1 with blank lines included: in the
    // first case "View b" follows two blank lines and is number 4.
    std::vector<std::pair<std::string, int>> lines;
};

TEST_F(ScriptIoTest, AScriptDeliversItsNonBlankLinesWithTheirFileLineNumbers) {
    const std::string longLine(5000, 'x');
    const std::vector<ScriptCase> cases = {
        {"Run a\n\n   \nView b\n\t\nlast", {{"Run a", 1}, {"View b", 4}, {"last", 6}}},
        {"a\nb\n", {{"a", 1}, {"b", 2}}},
        {"a\n\n \n", {{"a", 1}}},
        {"  leading kept\n", {{"  leading kept", 1}}},
        // CRLF lines: the carriage return is no part of the line, and a
        // line holding only one is blank.
        {"a b\r\n\r\n \r\nc\r\n", {{"a b", 1}, {"c", 4}}},
        {"x\r", {{"x", 1}}},
        // A lone carriage return ends a line too (old Mac line ends); with a
        // line feed after it, the two are one line end.
        {"a\rb\r\rc", {{"a", 1}, {"b", 2}, {"c", 4}}},
        {"a\r\rb\r\nc\n", {{"a", 1}, {"b", 3}, {"c", 4}}},
        {"a\n\rb", {{"a", 1}, {"b", 3}}},
        {longLine + "\rnext\r", {{std::string(4095, 'x'), 1}, {"next", 2}}},
        // An over-long line gives its first 4095 characters; its tail never
        // becomes a line of its own.
        {longLine + "\nnext\n", {{std::string(4095, 'x'), 1}, {"next", 2}}},
        {std::string(4095, 'y') + "\r\n", {{std::string(4095, 'y'), 1}}},
        {std::string(4094, 'z') + "\r\n", {{std::string(4094, 'z'), 1}}},
        // A NUL byte ends the line's text.
        {"ab\0cd\nnext\n"s, {{"ab", 1}, {"next", 2}}},
        {"\0hidden\nnext"s, {{"next", 2}}},
        {"", {}},
        {"\n\n\t\n", {}},
    };
    for (const ScriptCase& c : cases) {
        // Each case rewrites the same file. The constructor below is given "case", without a dot,
        // and so opens case.sim.
        TempFolder::Write("case.sim", c.content);
        W1T_InputScript script("case");
        EXPECT_EQ(Delivered(script), c.lines) << c.content.substr(0, 40);
        EXPECT_EQ(script.GetLine(1), nullptr);
    }
}

TEST_F(ScriptIoTest, ANameWithoutADotGetsTheScriptExtension) {
    // Three files that share a stem, each with its own text, so the line read tells which one was
    // opened.
    TempFolder::Write("test.sim", "from sim\n");
    TempFolder::Write("test.txt", "from txt\n");
    TempFolder::Write("test", "no extension\n");
    W1T_InputScript plain("test");
    EXPECT_EQ(plain.GetFileName(), "test.sim");
    EXPECT_STREQ(plain.GetLine(1), "from sim");
    W1T_InputScript dotted("test.txt");
    EXPECT_EQ(dotted.GetFileName(), "test.txt");
    EXPECT_STREQ(dotted.GetLine(1), "from txt");
}

TEST_F(ScriptIoTest, AMissingScriptAnswersNone) {
    W1T_InputScript script("absent");
    EXPECT_FALSE(script.IsOpen());
    EXPECT_EQ(script.GetLine(1), nullptr);
    EXPECT_EQ(script.GetLineNumber(), 0);
}

TEST_F(ScriptIoTest, ANameOfMoreThan255CharactersIsRefused) {
    // Paths of 255 and 256 characters to files that both exist.
    const std::string folderName(200, 'd');
    // Most of the length is put into a folder name, since file systems commonly limit a single
    // name to 255 bytes: 200 + 1 + 50 + 4 makes 255, and one more "f" makes 256.
    std::filesystem::create_directory(folderName);
    const std::string fits = folderName + "/" + std::string(50, 'f') + ".sim";
    const std::string tooLong = folderName + "/" + std::string(51, 'f') + ".sim";
    ASSERT_EQ(fits.size(), 255u);
    ASSERT_EQ(tooLong.size(), 256u);
    TempFolder::Write(fits, "Rem fits\n");
    TempFolder::Write(tooLong, "Rem too long\n");

    W1T_InputScript good(fits.c_str());
    EXPECT_STREQ(good.GetLine(1), "Rem fits");
    W1T_InputScript refused(tooLong.c_str());
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_EQ(refused.GetFileName(), "");
    EXPECT_EQ(refused.GetLine(1), nullptr);
}

TEST_F(ScriptIoTest, AMissingArgumentIsReportedWithTheLineNumber) {
    TempFolder::Write("five.sim", "Rem one\n\n\nRem four\nAssert %x ==\n");
    W1T_InputScript script("five");
    RecordingOutput output;
    SetLogging(&script, &output);
    // Three deliveries cover five file lines: the blank ones are skipped but counted, giving the
    // numbers 1, 4 and 5.
    for (int i = 0; i < 3; ++i) ASSERT_NE(script.GetLine(1), nullptr);
    ASSERT_EQ(script.GetLineNumber(), 5);
    // The prompt does not wait for an answer: it gives nullopt and sends one message through the
    // output registered above, with the line number taken from the script.
    EXPECT_EQ(script.PromptForItem("Assert", "( Arg3 ) ", "Check variable against"), std::nullopt);
    EXPECT_EQ(output.calls,
              std::vector<std::string>{"message:INVALID ARGUMENT: Assert( Arg3 ) Check variable against is invalid\n"
                                       "                  Assert was called on line 5|nl"});
}

TEST_F(ScriptIoTest, TheScriptSinkKeepsItsOwnLogsAndNoHistory) {
    TempFolder::Write("t.sim.err", "earlier\n");
    TempFolder::Write("t.sim.log", "earlier\n");
    {
        // The inner scope destroys the sink before its files are read.
        W1T_OutputScript sink;
        EXPECT_EQ(sink.InitLogFiles("t.sim"), 0);
        EXPECT_EQ(sink.StandardLogAndHistoryLog("Run x "), 1u);
        EXPECT_EQ(sink.StdOutAndStandardLog("a message", 1), 1u);
        EXPECT_EQ(sink.StdOutAndStandardLog("no end ", 0), 1u);
        // A null text writes nothing to the log, not even the line end asked for: there the error
        // text follows "no end " directly.
        EXPECT_EQ(sink.StdOutAndStandardLog(nullptr, 1), 1u);
        EXPECT_EQ(sink.StdOut(nullptr, 1), 1u);
        EXPECT_EQ(sink.StdOut("console only", 1), 1u);
        EXPECT_EQ(sink.FullErrorLog("bad", 3), 1u);
        EXPECT_EQ(sink.HelpPause(), 1);
        sink.Pause();
        EXPECT_EQ(sink.GetNumHistoryEntries(), 0);
    }
    // The earlier log is replaced while the earlier error file is added to. The error goes to
    // both, with one more line end in the log, and the console-only text is in neither.
    EXPECT_EQ(TempFolder::Read("t.sim.log"), "Run x \na message\nno end Error at line 3, bad\n\n");
    EXPECT_EQ(TempFolder::Read("t.sim.err"), "earlier\nError at line 3, bad\n");
}

TEST_F(ScriptIoTest, TheScriptSinkDefaultsToKalderScr) {
    {
        W1T_OutputScript sink;
        sink.InitLogFiles(nullptr);
        sink.StandardLogAndHistoryLog("Rem x ");
    }
    EXPECT_EQ(TempFolder::Read("KalderScr.log"), "Rem x \n");
    EXPECT_EQ(TempFolder::Read("KalderScr.err"), "");
}

TEST_F(ScriptIoTest, TheBufferHoldsAtMost4096LinesAndReplaysAfterReset) {
    W1T_InputFromBuffer buffer;
    EXPECT_EQ(buffer.GetLine(1), nullptr);
    // SetLine answers the new line's number counted from 1, which leaves 0 free to mean refused,
    // for a full buffer as for a null text.
    for (int i = 1; i <= 4096; ++i) ASSERT_EQ(buffer.SetLine(("line " + std::to_string(i)).c_str()), i);
    EXPECT_EQ(buffer.SetLine("one too many"), 0);
    EXPECT_EQ(buffer.SetLine(nullptr), 0);
    EXPECT_EQ(buffer.GetLineCount(), 4096);

    // Two passes, since Reset must rewind without dropping lines; a single pass would succeed even
    // if reading used the lines up.
    for (int pass = 0; pass < 2; ++pass) {
        buffer.Reset();
        int count = 0;
        std::string last;
        while (const char* line = buffer.GetLine(0)) {
            ++count;
            last = line;
        }
        EXPECT_EQ(count, 4096);
        EXPECT_EQ(last, "line 4096");
    }
}

TEST_F(ScriptIoTest, TheBufferCannotBeAskedAndSaysNothing) {
    W1T_InputFromBuffer buffer;
    RecordingOutput output;
    SetLogging(&buffer, &output);
    EXPECT_EQ(buffer.PromptForItem("Run", "( Arg1 ) ", "Script Filename"), std::nullopt);
    EXPECT_TRUE(output.calls.empty());
}

TEST_F(ScriptIoTest, TheBufferSinkDivertsEchoesAndForwardsEverythingElse) {
    RecordingOutput wrapped;
    W1T_InputFromBuffer body;
    W1T_OutputToBuffer sink(&wrapped);
    EXPECT_EQ(sink.grabBuffer(), nullptr);
    // Without a loaned buffer the echo goes on to the wrapped sink.
    EXPECT_EQ(sink.StandardLogAndHistoryLog("For 2 "), 1u);
    sink.loanBuffer(&body);
    EXPECT_EQ(sink.grabBuffer(), &body);
    EXPECT_EQ(sink.StandardLogAndHistoryLog("View %a "), 1u);
    EXPECT_EQ(sink.StandardLogAndHistoryLog("Next  "), 1u);
    // The recorder's own 8, 9 and 6 come back, so these answers are forwarded. An echo answers 1
    // even when it is passed on, where the recorder would say 7.
    EXPECT_EQ(sink.StdOutAndStandardLog("shown", 1), 8u);
    EXPECT_EQ(sink.StdOut("console", 0), 9u);
    EXPECT_EQ(sink.FullErrorLog("failed", 4), 6u);
    // Neither pause reaches the wrapped sink: the recorded calls below hold no entry for them, and
    // the recorder would have answered 0 here.
    EXPECT_EQ(sink.HelpPause(), 1);
    sink.Pause();
    EXPECT_EQ(wrapped.calls,
              (std::vector<std::string>{"history:For 2 ", "message:shown|nl", "stdout:console", "error:failed@4"}));
    EXPECT_EQ(body.GetLineCount(), 2);
    EXPECT_STREQ(body.GetLine(0), "View %a ");
    EXPECT_STREQ(body.GetLine(0), "Next  ");
    EXPECT_EQ(sink.GetNumHistoryEntries(), 0);
}

TEST_F(ScriptIoTest, ABufferSinkWithoutAWrappedSinkAnswersOne) {
    // With nothing wrapped and no buffer lent a text has nowhere to go, and the sink must cope
    // with the null pointer on each route.
    W1T_OutputToBuffer sink(nullptr);
    EXPECT_EQ(sink.StdOutAndStandardLog("x", 1), 1u);
    EXPECT_EQ(sink.StdOut("x", 1), 1u);
    EXPECT_EQ(sink.FullErrorLog("x", 1), 1u);
    EXPECT_EQ(sink.StandardLogAndHistoryLog("x"), 1u);
}

}  // namespace
