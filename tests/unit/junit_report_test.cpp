// The JUnit report: the XML writer (escaping, counts, cases), and the report
// as the run's listener, which Run, Assert and On feed through their shell.
#include "shell/junit_report.h"

#include "commands/command_tables.h"
#include "commands/flow_commands.h"
#include "shell/interrupt.h"
#include "shell/shell.h"
#include "temp_folder.h"
#include "test_shell.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// These tests check the JUnit report in two steps. First the writer is fed by hand with script
// names, tick counts and details, and its XML is compared in full. Then a shell with scripted
// input runs real scripts and passes their events to a listener, which writes the file when the
// top-level shell is destroyed. That is why the listener tests end the shell before they read the
// report, and do so while their temporary folder still exists.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// ---------------------------------------------------------------------------
// Escaping and times

TEST(JUnitXmlEscape, EscapesMarkupAndReplacesWhatXmlCannotHold) {
    const struct {
        // A std::string and not a pointer, because one text contains a NUL byte; its row gives the
        // length, 8, so the text does not stop at that byte.
        std::string text;
        const char* inText;
        // The two forms differ for tab and newline. An XML parser turns these into spaces inside
        // an attribute, so there they are written as &#9; and &#10;. A carriage return is written
        // as &#13; in both, since a parser would otherwise read it as a newline. Some expected
        // texts are split in two because a letter such as b right after \xBD would be read as
        // another hex digit.
        const char* inAttribute;
    } cases[] = {
        {"plain words", "plain words", "plain words"},
        {"a & b < c > d \"e\" 'f'", "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'",
         "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'"},
        {"tab\tline\nend", "tab\tline\nend", "tab&#9;line&#10;end"},
        {"cr\r", "cr&#13;", "cr&#13;"},
        {std::string("nul\0bel\x07", 8),
         "nul\xEF\xBF\xBD"
         "bel\xEF\xBF\xBD",
         "nul\xEF\xBF\xBD"
         "bel\xEF\xBF\xBD"},
        {"\x7F", "\x7F", "\x7F"},
        // Valid UTF-8 of two, three and four bytes passes.
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"},
        // A stray byte, a cut sequence, an overlong form, a surrogate, a
        // code beyond U+10FFFF and U+FFFE: each byte that is not part of a
        // valid character becomes U+FFFD.
        {"\xFF", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"x\xC3", "x\xEF\xBF\xBD", "x\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XmlEscape(c.text, false), c.inText);
        EXPECT_EQ(XmlEscape(c.text, true), c.inAttribute);
    }
}

TEST(JUnitSecondsText, ShowsMillisecondsAsSecondsWithThreeDecimals) {
    const struct {
        // The fraction is padded to three digits, so 5 becomes 0.005 and not 0.5, and whole
        // seconds are not broken into minutes: 60000 is 60.000.
        std::uint64_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "0.000"}, {5, "0.005"}, {42, "0.042"}, {999, "0.999"}, {1234, "1.234"}, {60000, "60.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(SecondsText(c.milliseconds), c.text) << c.milliseconds;
}

// ---------------------------------------------------------------------------
// The report's cases and its XML

TEST(JUnitReportXml, AnEmptyRunIsASuiteOfNoTests) {
    // A report that was told nothing still gives a complete suite element, so a reader finds valid
    // XML after a run without scripts.
    const W1T_JUnitReport report;
    EXPECT_EQ(report.Xml(), kHead +
                                "<testsuite name=\"Kalder\" tests=\"0\" failures=\"0\" errors=\"0\" skipped=\"0\" "
                                "time=\"0.000\">\n</testsuite>\n");
}

TEST(JUnitReportXml, EachOutermostScriptIsACaseWithItsVerdictDetailsAndTime) {
    W1T_JUnitReport report;
    // Before any script: belongs to no case.
    report.Detail("Check - Test Failed: %a == %b");

    // The numbers are tick counts in milliseconds, 1000 to 1012, which gives 0.012 seconds. An
    // empty text at the end means that the script passed.
    report.ScriptBegin("pass.sim", 1000);
    report.ScriptEnd("", 1012);

    // The name holds markup characters to check that they are escaped in the case name as well as
    // in the failure message.
    report.ScriptBegin("fail & <co>.sim", 2000);
    report.Detail("Check - Test Failed: %a == %b");
    // A script begun inside another opens no case of its own. What happens in it becomes a detail
    // of the outermost script's case, with the inner script's name in front.
    report.ScriptBegin("inner.sim", 2001);
    report.Detail("ON FAIL QUIT occured...");
    report.ScriptBegin("deepest.sim", 2002);
    // The failure of a nested script is a detail too, credited to the script that ran it: this one
    // appears after "inner.sim: ", not after "deepest.sim: ".
    report.ScriptEnd("Script execution failed - \"deepest.sim\" on line 1.", 2003);
    // Within a running script a file that could not be run is one more detail. The same call
    // outside of scripts makes a case, as missing.sim shows.
    report.ScriptNotRun("gone.sim", "Unable to see file \"gone.sim\"...");
    report.ScriptEnd("Script execution failed - \"inner.sim\" on line 3.", 2004);
    // Closes the outermost script and thereby the case, at 3500 - 2000 = 1500 ms. Its text becomes
    // the failure message and is not added to the details.
    report.ScriptEnd("Script execution failed - \"fail & <co>.sim\" on line 2.", 3500);

    // A failed case that took no time. Having no details, it repeats its reason as the body of the
    // failure.
    report.ScriptNotRun("missing.sim", "Unable to open file 'missing.sim', ignoring...");

    // Passed, with a failed Assert that went on: shown, failing nothing.
    report.ScriptBegin("warned.sim", 4000);
    report.Detail("Check - Test Failed: %x != %y");
    // The empty text decides: the case passes although it has a detail, which then goes to
    // system-out instead of into a failure.
    report.ScriptEnd("", 4001);

    // An assertion that stops the test, because the next line reads the second entry.
    ASSERT_EQ(report.Cases().size(), 4u);
    // The failed check, the quit, the end of deepest.sim, the missing gone.sim and the end of
    // inner.sim make the five.
    EXPECT_EQ(report.Cases()[1].details.size(), 5u);
    // The suite's time is the sum of its cases: 12 + 1500 + 0 + 1 = 1513 ms. The two failures are
    // the failing script and the one that was not run.
    EXPECT_EQ(report.Xml(),
              kHead +
                  "<testsuite name=\"Kalder\" tests=\"4\" failures=\"2\" errors=\"0\" skipped=\"0\" time=\"1.513\">\n"
                  "  <testcase name=\"pass.sim\" classname=\"Kalder\" time=\"0.012\"/>\n"
                  "  <testcase name=\"fail &amp; &lt;co&gt;.sim\" classname=\"Kalder\" time=\"1.500\">\n"
                  "    <failure message=\"Script execution failed - &quot;fail &amp; &lt;co&gt;.sim&quot; on line "
                  "2.\" type=\"ScriptFailed\">Check - Test Failed: %a == %b\n"
                  "inner.sim: ON FAIL QUIT occured...\n"
                  "inner.sim: Script execution failed - &quot;deepest.sim&quot; on line 1.\n"
                  "inner.sim: Unable to see file &quot;gone.sim&quot;...\n"
                  "Script execution failed - &quot;inner.sim&quot; on line 3.</failure>\n"
                  "  </testcase>\n"
                  "  <testcase name=\"missing.sim\" classname=\"Kalder\" time=\"0.000\">\n"
                  "    <failure message=\"Unable to open file 'missing.sim', ignoring...\" "
                  "type=\"ScriptFailed\">Unable to open file 'missing.sim', ignoring...</failure>\n"
                  "  </testcase>\n"
                  "  <testcase name=\"warned.sim\" classname=\"Kalder\" time=\"0.001\">\n"
                  "    <system-out>Check - Test Failed: %x != %y</system-out>\n"
                  "  </testcase>\n"
                  "</testsuite>\n");
}

TEST(JUnitReportXml, TheDurationIsRightAcrossTheTickWrap) {
    W1T_JUnitReport report;
    // The counter wraps between the two ticks. Unsigned 32-bit subtraction still gives the
    // distance: 256 ticks up to the wrap and 256 after it, 0x200 or 512 in all. A wider or signed
    // difference would be wrong here.
    report.ScriptBegin("wrap.sim", 0xFFFFFF00u);
    report.ScriptEnd("", 0x100u);
    ASSERT_EQ(report.Cases().size(), 1u);
    EXPECT_EQ(report.Cases()[0].milliseconds, 512u);
}

TEST(JUnitReportXml, ACaseStillOpenAtTheEndIsFailed) {
    W1T_JUnitReport report;
    // No end is reported, so the XML must count the open script as a failure by itself. With no
    // end tick to measure against, its time is 0.000.
    report.ScriptBegin("endless.sim", 10);
    EXPECT_EQ(report.Xml(),
              kHead +
                  "<testsuite name=\"Kalder\" tests=\"1\" failures=\"1\" errors=\"0\" skipped=\"0\" time=\"0.000\">\n"
                  "  <testcase name=\"endless.sim\" classname=\"Kalder\" time=\"0.000\">\n"
                  "    <failure message=\"The run ended while the script ran.\" type=\"ScriptFailed\">"
                  "The run ended while the script ran.</failure>\n"
                  "  </testcase>\n"
                  "</testsuite>\n");
}

// ---------------------------------------------------------------------------
// The listener, fed by the shell's Run, Assert and On

// The report with every time attribute's value ("1.234") shown as "T".
std::string WithoutTimes(const std::string& xml) {
    const std::string attribute = "time=\"";
    std::string plain;
    std::size_t from = 0;
    for (std::size_t at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, from)) {
        const std::size_t value = at + attribute.size();
        const std::size_t end = xml.find('"', value);
        // A value without a closing quote ends the search; the return below then copies the rest
        // unchanged.
        if (end == std::string::npos) break;
        const std::string seconds = xml.substr(value, end - value);
        const std::size_t point = seconds.find('.');
        // A time is digits, one point and exactly three more digits. For "1.234" the point is at 1
        // and the size is 5, and 5 - 1 = 4 covers the point and three digits. Other values are
        // kept, so a badly formed time still shows up in a comparison.
        const bool isTime = point != std::string::npos && point > 0 && seconds.size() - point == 4 &&
                            seconds.find_first_not_of("0123456789.") == std::string::npos &&
                            seconds.find('.', point + 1) == std::string::npos;
        // Copies everything up to and including the opening quote, then the T or the old value,
        // then the closing quote, which the next line therefore skips.
        plain += xml.substr(from, value - from) + (isTime ? "T" : seconds) + '"';
        from = end + 1;
    }
    return plain + xml.substr(from);
}

class JUnitListenerTest : public ::testing::Test {
protected:
    // The shell works on the fixture's input and output through pointers. They are declared before
    // it, so they also outlive it.
    void SetUp() override { shell = std::make_unique<W1T_Shell>(KalderRegistry(), &input, &output, "Quit"); }
    // Does nothing where a test has already ended the shell in order to get its report.
    void TearDown() override { shell.reset(); }
    void Type(std::vector<std::string> lines) {
        // Replaces the lines of an earlier call, so the shell reads just the ones given here.
        input.lines.assign(lines.begin(), lines.end());
        shell->Run(Exec_Run);
    }
    // Hands the shell a report to the file.
    void Report(const char* path) { shell->SetListener(MakeJUnitListener(path)); }

    ScriptedInput input;
    RecordingOutput output;
    std::unique_ptr<W1T_Shell> shell;
};

TEST(JUnitWithoutTimes, ShowsEveryTimeAsT) {
    // The second value has the right shape but belongs to another attribute, and the last one is
    // not a number; both must stay.
    EXPECT_EQ(WithoutTimes("<a time=\"1.234\" b=\"1.234\"/><c time=\"12.000\"/><d time=\"x.123\"/>"),
              "<a time=\"T\" b=\"1.234\"/><c time=\"T\"/><d time=\"x.123\"/>");
}

TEST_F(JUnitListenerTest, TheScriptsTheTopLevelShellRunsAreTheCases) {
    TempFolder folder;
    TempFolder::Write("pass.sim", "Rem all well\n");
    TempFolder::Write("outer.sim", "Assert 1 == 2 continue\nRun inner\nRem not reached\n");
    TempFolder::Write("inner.sim", "\nAssert 1 == 2 quit\n");
    Report("report.xml");
    // Five cases result: pass, outer, missing and two more of pass from the loop, whose own shell
    // must not hide its scripts from the report. The Assert typed at the prompt belongs to no
    // script and must not appear.
    Type({"Assert 1 == 2 continue", "Run pass", "Run outer", "Run missing", "For 2", "Run pass", "Next"});
    // Running the scripts has not written the report yet.
    EXPECT_EQ(TempFolder::Read("report.xml"), "<missing>");
    // The top-level shell ends: the report is written.
    shell.reset();
    // Real running times differ from run to run, so they are masked before the texts are compared.
    EXPECT_EQ(WithoutTimes(TempFolder::Read("report.xml")),
              kHead +
                  "<testsuite name=\"Kalder\" tests=\"5\" failures=\"2\" errors=\"0\" skipped=\"0\" time=\"T\">\n"
                  "  <testcase name=\"pass.sim\" classname=\"Kalder\" time=\"T\"/>\n"
                  "  <testcase name=\"outer.sim\" classname=\"Kalder\" time=\"T\">\n"
                  "    <failure message=\"Script execution failed - &quot;outer.sim&quot; on line 2.\" "
                  "type=\"ScriptFailed\">Check - Test Failed: 1 == 2\n"
                  "inner.sim: Check - Test Failed: 1 == 2\n"
                  "Script execution failed - &quot;inner.sim&quot; on line 2.</failure>\n"
                  "  </testcase>\n"
                  "  <testcase name=\"missing.sim\" classname=\"Kalder\" time=\"T\">\n"
                  "    <failure message=\"Unable to see file &quot;missing.sim&quot;...\" "
                  "type=\"ScriptFailed\">Unable to see file &quot;missing.sim&quot;...</failure>\n"
                  "  </testcase>\n"
                  "  <testcase name=\"pass.sim\" classname=\"Kalder\" time=\"T\"/>\n"
                  "  <testcase name=\"pass.sim\" classname=\"Kalder\" time=\"T\"/>\n"
                  "</testsuite>\n");
    // Written whole under its name, with nothing left beside it.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
    // 3 + 6 + 1 = 10 entries. The missing script leaves no files, and the repeated runs of
    // pass.sim reuse their two. A temporary file left behind would raise the count.
    EXPECT_EQ(entries, 3 + 3 * 2 + 1);  // the scripts, their .log and .err files, the report
}

TEST(JUnitListenerInterruptTest, AnInterruptedScriptFailsAtItsLine) {
    TempFolder folder;
    TempFolder::Write("s.sim", "Rem one\nRem two\nRem three\n");
    ScriptedInput input;
    CapturingOutput output;
    // The interrupt arrives as the Run line is echoed: the script ends after its first line.
    output.onEcho = [](const std::string& text) {
        // The text must match the echoed line exactly, including its trailing space, or the
        // interrupt is not raised and the script runs to its end.
        if (text == "Run s ") RaiseInterrupt();
    };
    {
        // The inner block ends the shell, and with it the run, so that the report is on disk when
        // it is read below.
        W1T_Shell shell(KalderRegistry(), &input, &output, "Quit");
        shell.SetListener(MakeJUnitListener("report.xml"));
        input.lines = {"Run s"};
        shell.Run(Exec_Run);
    }
    // The interrupt is not part of the shell, so it is cleared here to keep it from reaching later
    // tests.
    ClearInterrupt();
    EXPECT_NE(
        TempFolder::Read("report.xml")
            .find("<failure message=\"Script interrupted - &quot;s.sim&quot; on line 1.\" type=\"ScriptFailed\">"),
        std::string::npos)
        << TempFolder::Read("report.xml");
}

TEST_F(JUnitListenerTest, AnOnQuitInAScriptIsADetailOfItsCase) {
    TempFolder folder;
    Report("report.xml");
    W1T_OnCmd on(shell.get());
    // Execute is given a writable buffer, which a string literal could not provide.
    std::string line = "On Fail Quit";
    on.Execute(line.data(), Exec_Run);
    // At the prompt the quit belongs to no case.
    EXPECT_EQ(on.Action(3), W1T_Quit);
    // Opens a case by hand through the shell's listener, so no script file is needed.
    shell->Listener().ScriptBegin("api.sim");
    EXPECT_EQ(on.Action(3), W1T_Quit);
    // Status 1 does not trigger the quit and must therefore add no detail.
    EXPECT_EQ(on.Action(1), W1T_Continue);
    shell->Listener().ScriptEnd("Script execution failed - \"api.sim\" on line 4.");
    shell.reset();
    // The pattern runs from the start of the failure's body to its end, so it matches just when
    // the case has exactly one detail; the quit at the prompt would have added a second.
    EXPECT_NE(TempFolder::Read("report.xml").find(" type=\"ScriptFailed\">ON FAIL QUIT occured...</failure>\n"),
              std::string::npos)
        << TempFolder::Read("report.xml");
}

TEST_F(JUnitListenerTest, ALoopTooDeepIsADetailOfItsCase) {
    TempFolder folder;
    std::string script;
    // The <= makes one loop more than kMaxLoopDepth allows, and the next line adds as many Next
    // lines, so the script is balanced and depth is its one problem.
    for (long level = 0; level <= W1T_ForCmd::kMaxLoopDepth; ++level) script += "For 1\n";
    for (long level = 0; level <= W1T_ForCmd::kMaxLoopDepth; ++level) script += "Next\n";
    TempFolder::Write("deep.sim", script);
    Report("report.xml");
    Type({"Run deep"});
    shell.reset();
    // The message is expected in system-out: the loop is skipped, but the script goes on and its
    // case passes.
    EXPECT_NE(WithoutTimes(TempFolder::Read("report.xml"))
                  .find("  <testcase name=\"deep.sim\" classname=\"Kalder\" time=\"T\">\n"
                        "    <system-out>Loop nesting too deep - loop not run.</system-out>\n"),
              std::string::npos)
        << TempFolder::Read("report.xml");
}

TEST_F(JUnitListenerTest, ANestedShellReportsToItsTopLevelShellsListener) {
    TempFolder folder;
    Report("report.xml");
    W1T_Input nestedInput;
    {
        W1T_Shell script(*shell, &nestedInput, &output, 0, "Quit");
        // Nested twice, as a loop within a script would be, to check that the listener is passed
        // down through each level. The addresses are compared, so an equal copy would not do.
        W1T_Shell loop(script, &nestedInput, &output, 1, "StopShell");
        EXPECT_EQ(&loop.Listener(), &shell->Listener());
        loop.Listener().ScriptNotRun("nested.sim", "not run");
    }
    // A nested shell's end is not the end of the run.
    EXPECT_EQ(TempFolder::Read("report.xml"), "<missing>");
    // Now the top-level shell ends, and the case reported through the nested one is in the file.
    shell.reset();
    EXPECT_NE(TempFolder::Read("report.xml").find("<testcase name=\"nested.sim\""), std::string::npos)
        << TempFolder::Read("report.xml");
}

TEST_F(JUnitListenerTest, WithoutAReportNothingIsWritten) {
    TempFolder folder;
    TempFolder::Write("pass.sim", "Rem all well\n");
    // Without a path there is no listener object at all, so the caller gets a null pointer for an
    // empty path as well as for a null one.
    EXPECT_EQ(MakeJUnitListener(""), nullptr);
    EXPECT_EQ(MakeJUnitListener(nullptr), nullptr);
    // Hands the shell that null listener. It must still be able to run a script, which reports its
    // beginning and end.
    Report("");
    Type({"Run pass"});
    shell.reset();
    EXPECT_EQ(TempFolder::Read("report.xml"), "<missing>");
}

TEST_F(JUnitListenerTest, AReportThatCannotBeWrittenFails) {
    TempFolder folder;
    const W1T_JUnitListener report("no/such/folder/report.xml");
    // Write answers 0 when the file cannot be made; the shell's end below has no such answer to
    // give.
    EXPECT_EQ(report.Write(), 0);
    // At the end of the run the shell's report fails the same way, and the
    // shell still ends.
    Report("no/such/folder/report.xml");
    shell.reset();
    // The missing folders are not created for the report's sake.
    EXPECT_FALSE(std::filesystem::exists("no/such/folder/report.xml"));
}

}  // namespace
