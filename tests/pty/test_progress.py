"""The progress line of long work at a terminal: a For loop's passes and a
wait that run for more than a second show one line on standard error (pass n
of N and the time gone, the time waited of the time-out), drawn over itself
and erased when the work ends; none of it reaches the logs, and none appears
off a terminal or for work shorter than a second."""
import os
import re
import shutil
import subprocess
import tempfile

from ptyharness import Session, check, run

PROMPT = "Kalder> "
ENV = {"KALDER_HISTFILE": "/dev/null"}
# The loop: 25 passes of 100 ms, well past the second after which the line shows.
LOOP = "For 25\nDelay 100\nNext\n"
PASS_LINE = re.compile(rb"\rFor: pass (\d+) of 25, (\d+)\.(\d) s")
WAIT_LINE = re.compile(rb"\rWaitCmd Chan2: (\d+)\.(\d) s of 2\.5 s")
# What erases a line: a carriage return, blanks, a carriage return.
ERASED = re.compile(rb"\r +\r")


def test_a_long_loop_shows_its_passes_and_erases_the_line(kalder, table):
    s = Session(kalder, table, env=ENV, files={"loop.sim": LOOP})
    try:
        s.expect(PROMPT)
        s.type("Run loop\n")
        shown = s.expect("Next  \r\n" + PROMPT, timeout=30)
        passes = [(int(m.group(1)), int(m.group(2)) * 10 + int(m.group(3))) for m in PASS_LINE.finditer(shown)]
        check(passes, f"no progress line: {shown!r}")
        # Later passes, and more time, from one drawing to the next; first
        # drawn after a second.
        check(passes == sorted(passes) and passes[0][1] >= 10, f"the passes shown: {passes}")
        check(len(passes) <= 20, f"drawn more than ten times a second: {passes}")
        # Erased before the prompt: nothing of it stands on the line after.
        last = shown.rindex(b"For: pass ")
        check(ERASED.search(shown, last) is not None, f"the line is not erased: {shown[last:]!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
        for log in ("KalderOut.log", "loop.sim.log"):
            check(b"pass" not in s.file(log), f"{log} holds the progress line: {s.file(log)!r}")
    finally:
        s.close()


def test_a_long_wait_shows_the_time_waited(kalder, table):
    s = Session(kalder, table, env=ENV)
    try:
        s.expect(PROMPT)
        s.type("WaitCmd Chan2 2500 continue Sim_cmdPlay\n")
        shown = s.expect("Timed out.\r\n" + PROMPT, timeout=30)
        waited = [int(m.group(1)) * 10 + int(m.group(2)) for m in WAIT_LINE.finditer(shown)]
        check(waited and waited[0] >= 10 and waited == sorted(waited), f"the time waited: {waited} {shown!r}")
        # Erased before the time-out's message is written.
        at = shown.index(b"Timed out.")
        check(ERASED.search(shown[:at], shown.rindex(b"WaitCmd Chan2: ", 0, at)) is not None,
              f"not erased before the message: {shown!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
        check(b" s of " not in s.file("KalderOut.log"), "the log holds the progress line")
    finally:
        s.close()


def test_short_work_shows_nothing(kalder, table):
    s = Session(kalder, table, env=ENV, files={"short.sim": "For 5\nDelay 100\nNext\nDelay 500\n"})
    try:
        s.expect(PROMPT)
        s.type("Run short\n")
        shown = s.expect("Delay 500 \r\n" + PROMPT, timeout=30)
        check(b"For: pass" not in shown and b"Delay:" not in shown, f"a progress line: {shown!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


def test_off_a_terminal_there_is_no_progress_line(kalder, table):
    work = tempfile.mkdtemp(prefix="kalder-progress-")
    try:
        shutil.copy(table, os.path.join(work, "NXLSsym.tbl"))
        with open(os.path.join(work, "loop.sim"), "w") as f:
            f.write(LOOP)
        env = dict(os.environ, KALDER_REGISTRY_ROOT=os.path.join(work, "registry"), KALDER_HISTFILE="/dev/null")
        done = subprocess.run([os.path.abspath(kalder), "-q", "loop", "quit"], cwd=work, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        check(done.returncode == 0, f"exit code {done.returncode}")
        check(done.stderr == b"", f"standard error: {done.stderr!r}")
        check(b"pass" not in done.stdout, f"standard output: {done.stdout!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    run([test_a_long_loop_shows_its_passes_and_erases_the_line, test_a_long_wait_shows_the_time_waited,
         test_short_work_shows_nothing, test_off_a_terminal_there_is_no_progress_line])
