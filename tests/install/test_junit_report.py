#!/usr/bin/env python3
"""The JUnit report that a run writes where KALDER_JUNIT says, read as CI reads it.

usage: test_junit_report.py KALDER SYMBOL_TABLE

1. At the prompt, `Run pass` and `Run fail`: one script passes, the other
   fails an `Assert ... quit`. The report parses as XML and holds a suite of
   two cases named by the scripts, the second failed at its line with the
   failed Assert as a detail.
2. From the command line, `kalder onfail quit`: the script ends at an
   `On Fail Quit`; its case carries the "ON FAIL QUIT occured..." message.
3. `kalder NoSuch quit`: a script that cannot be opened is a failed case, and
   the exit code stays as it was.
4. `kalder long quit | head -1`: the reader of standard output goes away
   early; the run goes on to its end, and its report and exit code are those
   of the run.
Either way the report is the only file the run left beside the logs and
scripts: no temporary file remains.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TIMEOUT_SECONDS = 30

SCRIPTS = {
    "pass.sim": "Assign %a CTint 5\nAssign %b CTint 5\nAssert %a == %b quit\n",
    "fail.sim": "Assign %a CTint 5\nAssign %b CTint 6\n\nAssert %a == %b quit\nView %a\n",
    "onfail.sim": "CTkvs_Create %k %e\nOn Fail Quit\nCTkvs_GetInt %k Sd_keySignals %i %e\nView %i\n",
    # Far more output than a pipe holds, then a failed Assert.
    "long.sim": "For 20000\nRem pass\nNext\nAssign %a CTint 5\nAssign %b CTint 6\nAssert %a == %b quit\n",
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        sys.stdout.write(f"FAILED: {what}\n")


def environment(work):
    env = dict(os.environ)
    env["KALDER_REGISTRY_ROOT"] = os.path.join(work, "no-registry")
    env["KALDER_JUNIT"] = os.path.join(work, "reports", "junit.xml")
    env["KALDER_HISTFILE"] = os.devnull
    return env


def run(kalder, work, args, typed):
    env = environment(work)
    done = subprocess.run([kalder] + args, input=typed, cwd=work, env=env, stdout=subprocess.PIPE,
                          timeout=TIMEOUT_SECONDS)
    return done.returncode, env["KALDER_JUNIT"]


def run_into_head(kalder, work, args):
    """Runs with standard output into a pipe whose reader takes one line and
    goes away, as `| head -1` does; answers the exit code and the report."""
    env = environment(work)
    # The report of an earlier run must not pass for this one's.
    if os.path.exists(env["KALDER_JUNIT"]):
        os.remove(env["KALDER_JUNIT"])
    child = subprocess.Popen([kalder] + args, stdin=subprocess.DEVNULL, cwd=work, env=env, stdout=subprocess.PIPE)
    child.stdout.readline()
    child.stdout.close()
    try:
        return child.wait(timeout=TIMEOUT_SECONDS), env["KALDER_JUNIT"]
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()
        return None, env["KALDER_JUNIT"]


def cases_of(report):
    """The suite element and its cases as (name, failure element or None)."""
    try:
        suite = ElementTree.parse(report).getroot()
    except (OSError, ElementTree.ParseError) as error:
        check(False, f"the report parses as XML: {error}")
        return None, []
    check(suite.tag == "testsuite" and suite.get("name") == "Kalder", f"a named suite: {suite.tag} {suite.attrib}")
    cases = []
    for case in suite.findall("testcase"):
        check(float(case.get("time", "-1")) >= 0, f"{case.get('name')} has a duration")
        cases.append((case.get("name"), case.find("failure")))
    return suite, cases


def check_only_the_report(folder):
    names = sorted(os.listdir(folder))
    check(names == ["junit.xml"], f"the report folder holds only the report: {names}")


def test_two_scripts_at_the_prompt(kalder, work):
    code, report = run(kalder, work, [], b"Run pass\nRun fail\nquit\n")
    check(code == 0, f"the shell ends normally: {code}")
    suite, cases = cases_of(report)
    if suite is None:
        return
    check(suite.get("tests") == "2" and suite.get("failures") == "1",
          f"two tests, one failure: {suite.attrib}")
    check([name for name, _ in cases] == ["pass.sim", "fail.sim"], f"the cases: {cases}")
    if len(cases) == 2:
        check(cases[0][1] is None, "pass.sim passed")
        failure = cases[1][1]
        check(failure is not None, "fail.sim failed")
        if failure is not None:
            check(failure.get("message") == 'Script execution failed - "fail.sim" on line 4.',
                  f"the failure names the line: {failure.get('message')!r}")
            check(failure.text == "Check - Test Failed: %a == %b", f"the failed Assert: {failure.text!r}")
    check_only_the_report(os.path.dirname(report))


def test_a_command_line_script(kalder, work):
    code, report = run(kalder, work, ["onfail", "quit"], b"")
    check(code == 1, f"the failed script with quit exits 1: {code}")
    suite, cases = cases_of(report)
    if suite is None:
        return
    check(suite.get("tests") == "1" and suite.get("failures") == "1", f"one failed test: {suite.attrib}")
    check([name for name, _ in cases] == ["onfail.sim"], f"the case: {cases}")
    if cases and cases[0][1] is not None:
        failure = cases[0][1]
        check(failure.get("message") == 'Script execution failed - "onfail.sim" on line 3.',
              f"the failure: {failure.get('message')!r}")
        check(failure.text == "ON FAIL QUIT occured...", f"the On quit: {failure.text!r}")
    check_only_the_report(os.path.dirname(report))


def test_a_missing_command_line_script(kalder, work):
    code, report = run(kalder, work, ["NoSuch", "quit"], b"")
    check(code == 0, f"a missing script is passed over, as before: {code}")
    suite, cases = cases_of(report)
    if suite is None:
        return
    check(suite.get("tests") == "1" and suite.get("failures") == "1", f"one failed test: {suite.attrib}")
    check([name for name, _ in cases] == ["nosuch.sim"], f"the case: {cases}")
    if cases and cases[0][1] is not None:
        check(cases[0][1].get("message") == "Unable to open file 'nosuch.sim', ignoring...",
              f"the failure: {cases[0][1].get('message')!r}")


def test_a_reader_that_goes_away(kalder, work):
    code, report = run_into_head(kalder, work, ["long", "quit"])
    check(code == 1, f"the failed script with quit exits 1, not by SIGPIPE: {code}")
    suite, cases = cases_of(report)
    if suite is None:
        return
    check(suite.get("tests") == "1" and suite.get("failures") == "1", f"one failed test: {suite.attrib}")
    if cases and cases[0][1] is not None:
        check(cases[0][1].get("message") == 'Script execution failed - "long.sim" on line 6.',
              f"the failure: {cases[0][1].get('message')!r}")
    check_only_the_report(os.path.dirname(report))


def main():
    kalder, table = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="kalder-junit-") as work:
        shutil.copy(table, os.path.join(work, "NXLSsym.tbl"))
        os.makedirs(os.path.join(work, "reports"))
        for name, text in SCRIPTS.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        test_two_scripts_at_the_prompt(kalder, work)
        test_a_command_line_script(kalder, work)
        test_a_missing_command_line_script(kalder, work)
        test_a_reader_that_goes_away(kalder, work)
    sys.stdout.write(f"{'FAILED' if failures else 'passed'}: {len(failures)} failed checks\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
