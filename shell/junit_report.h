// The JUnit report of a run, for CI. When KALDER_JUNIT names a file, every
// script that the top-level shell runs (from the command line or with Run)
// is one test case, named by its file: failed when the script failed, with
// the failed Asserts and the On quits of the script as failure details, and
// with its duration. A script run from inside a script belongs to the outer
// script's case: its failures are details of that case. At the end of the run
// the report is written to the file, atomically.
//
// The report hears the shells as the run's listener (W1T_JUnitListener),
// which the top-level shell owns.
#pragma once

#include "shell/run_listener.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class W1T_JUnitReport {
public:
    // The name of the test suite, and the class name of every case.
    static constexpr const char* kSuiteName = "Kalder";

    struct Case {
        std::string name;
        // The failure message; empty for a case that passed.
        std::string failure;
        // The failed Asserts, On quits and nested failures, in order.
        std::vector<std::string> details;
        std::uint32_t milliseconds = 0;
    };

    // A script begins at the tick (milliseconds, wrapping at 32 bits). When no
    // script runs it opens a new case; otherwise it runs inside the open one.
    void ScriptBegin(const std::string& fileName, std::uint32_t tick);
    // The script that began last ends at the tick: passed when the failure
    // text is empty. The outermost one closes its case; a nested failure
    // becomes a detail of the case.
    void ScriptEnd(const std::string& failure, std::uint32_t tick);
    // A script that could not be run: with no script running, a failed case
    // of no duration; inside a script, a detail of its case.
    void ScriptNotRun(const std::string& fileName, const std::string& message);
    // A detail of the open case, led by the name of the script it came from
    // when that is a nested one; nothing when no script runs.
    void Detail(const std::string& text);

    const std::vector<Case>& Cases() const { return cases; }
    // The report: a <testsuite> with the counts and a <testcase> per case. A
    // case still open (the run ended inside a script) is shown as failed.
    std::string Xml() const;

private:
    struct Running {
        std::string name;
        std::uint32_t startTick;
    };

    // What the case at the index failed with: the last case while it is open
    // fails as unfinished. Empty for a case that passed.
    std::string FailureOf(std::size_t index) const;

    std::vector<Case> cases;
    // The scripts running now, outermost first; the last case is open while
    // this is not empty.
    std::vector<Running> running;
};

// The text made fit for XML 1.0 in UTF-8: "&", "<", ">" and '"' as entities;
// in an attribute also tab, line feed and carriage return as character
// references, so that they survive; every byte that is not part of a valid
// UTF-8 sequence, and every character that XML cannot hold (the other control
// characters, U+FFFE, U+FFFF), as U+FFFD.
std::string XmlEscape(std::string_view text, bool attribute);
// Milliseconds as seconds with three decimals: 1234 gives "1.234".
std::string SecondsText(std::uint64_t milliseconds);

// The report as the run's listener: the durations on the host's ticks, the
// report written to its file, atomically, when the run ends. A report that
// cannot be written is reported on standard error.
class W1T_JUnitListener : public W1T_RunListener {
public:
    explicit W1T_JUnitListener(std::string path);

    void ScriptBegin(const std::string& fileName) override;
    void ScriptEnd(const std::string& failure) override;
    void ScriptNotRun(const std::string& fileName, const std::string& message) override;
    void Detail(const std::string& text) override;
    // Writes the report.
    void RunEnd() override;

    // Writes the report now; 0 when it could not be written, else 1.
    int Write() const;
    const W1T_JUnitReport& Report() const { return report; }

private:
    std::string path;
    W1T_JUnitReport report;
};

// The listener that writes the run's report to the file at the path; none
// for a null or empty path.
std::unique_ptr<W1T_JUnitListener> MakeJUnitListener(const char* path);
