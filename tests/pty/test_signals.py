"""Signals at a terminal: Ctrl-C in a script and in a loop; SIGTERM, SIGHUP,
a hang-up and the end of input, after which both logs (and a running
script's own) are complete on disk; kill -9, after which the error logs are.

The checks rest on what the shell prints and logs, never on how the terminal
echoes what is typed. Ctrl-C at the prompt is test_console.py's.
"""
import os
import signal
import time

from ptyharness import Session, check, run

PROMPT = "Kalder> "
REPEATS = 3
ENV = {"KALDER_HISTFILE": "/dev/null"}
# A signal is sent this long after the command that it is to cut short was
# typed: time for the command to have begun.
SETTLE = 0.3
# What ending early means: far less than the waits cut short (60 s), far more
# than ending takes under the sanitizers.
PROMPTLY = 5.0

LOG_START = b"Welcome to Kalder (type 'help' for a list of commands)\r\n\nKalder> "
NEW_RUN = b"New Run --------------------------------------------\n"
LONG_SCRIPT = "Rem one\nDelay 60000\nRem never\n"


def start(kalder, table):
    s = Session(kalder, table, env=ENV)
    s.expect(PROMPT)
    return s


def write(s, name, text):
    with open(os.path.join(s.work, name), "w") as f:
        f.write(text)


def ended_promptly(s, ending, expected_code):
    """Ends the program (a callable answering its exit code) and checks how."""
    started = time.monotonic()
    code = ending()
    took = time.monotonic() - started
    check(code == expected_code, f"exit code {code}, expected {expected_code}")
    check(took < PROMPTLY, f"took {took:.2f} s to end")


def check_file(s, name, expected):
    actual = s.file(name)
    check(actual == expected, f"{name}: {actual!r}, expected {expected!r}")


def test_ctrl_c_ends_a_script_after_its_current_line(kalder, table):
    for _ in range(REPEATS):
        s = start(kalder, table)
        try:
            write(s, "s.sim", LONG_SCRIPT)
            s.type("Run s\n")
            s.expect("Delay 60000 \r\n")
            time.sleep(SETTLE)
            started = time.monotonic()
            s.type("\x03")
            shown = s.expect(PROMPT, timeout=PROMPTLY)
            check(time.monotonic() - started < PROMPTLY, "the Delay went on")
            check(b"Rem never" not in shown, f"the script went on: {shown!r}")
            # The top-level shell goes on.
            s.type("View %empty\n")
            s.expect("... %empty     =       {} (KVS)\r\n" + PROMPT)
            s.type("quit\n")
            check(s.wait() == 0, "exit code after quit")
            check_file(s, "s.sim.log", b"Rem one \nDelay 60000 \n")
        finally:
            s.close()


def test_ctrl_c_ends_the_pass_of_a_replayed_loop(kalder, table):
    for _ in range(REPEATS):
        s = start(kalder, table)
        try:
            # Recording the body: a prompt for each line, then the passes.
            for line in ("For 2147483647", "Assign %n CTint 5"):
                s.type(line + "\n")
                s.expect(PROMPT)
            s.type("Next\n")
            time.sleep(SETTLE)
            s.type("\x03")
            s.expect(PROMPT, timeout=PROMPTLY)
            # The passes ran, and the shell goes on.
            s.type("View %n\n")
            s.expect("... %n         =        5 (INT)\r\n" + PROMPT)
            s.type("quit\n")
            check(s.wait() == 0, "exit code after quit")
        finally:
            s.close()


def test_sigterm_or_sighup_at_the_prompt_leaves_the_logs_complete(kalder, table):
    expected_log = LOG_START + b"Rem one \nKalder> "
    for number in (signal.SIGTERM, signal.SIGHUP) * REPEATS:
        s = start(kalder, table)
        try:
            s.type("Rem one\n")
            s.expect(PROMPT)
            # While the shell waits, every line so far is on disk.
            check_file(s, "KalderOut.log", expected_log)
            check_file(s, "KalderOut.err", NEW_RUN)
            s.signal(number)
            ended_promptly(s, s.wait, -number)
            check_file(s, "KalderOut.log", expected_log)
            check_file(s, "KalderOut.err", NEW_RUN)
        finally:
            s.close()


def sigterm(s):
    s.signal(signal.SIGTERM)
    return s.wait()


def test_sigterm_or_a_hang_up_during_a_script_leaves_every_log_complete(kalder, table):
    # Each ending: how the terminal ends the program, and the signal it ends by.
    endings = ((sigterm, signal.SIGTERM), (Session.hang_up, signal.SIGHUP))
    for ending, number in endings * REPEATS:
        s = start(kalder, table)
        try:
            write(s, "s.sim", LONG_SCRIPT)
            s.type("Run s\n")
            s.expect("Delay 60000 \r\n")
            time.sleep(SETTLE)
            ended_promptly(s, lambda: ending(s), -number)
            check(b"Rem never" not in s.rest(), f"the script went on: {s.rest()!r}")
            check_file(s, "KalderOut.log", LOG_START + b"Run s \n")
            check_file(s, "KalderOut.err", NEW_RUN)
            check_file(s, "s.sim.log", b"Rem one \nDelay 60000 \n")
            check_file(s, "s.sim.err", b"")
        finally:
            s.close()


def test_sigterm_during_a_long_loop_leaves_every_log_complete(kalder, table):
    # 2^31 and 2^63 passes are held at the largest 32-bit count: either loop
    # would run for hours. The loop is a script's, so that its log holds it
    # as recorded.
    for count in ("2147483648", "9223372036854775808") * REPEATS:
        s = start(kalder, table)
        try:
            loop = f"For {count}\nAssign %n CTint 5\nRem pass\nNext\nRem never\n"
            write(s, "loop.sim", loop)
            s.type("Run loop\n")
            s.expect("Rem pass \r\n")
            time.sleep(SETTLE)
            s.signal(signal.SIGTERM)
            ended_promptly(s, s.wait, -signal.SIGTERM)
            check(b"Rem never" not in s.rest(), f"the script went on: {s.rest()!r}")
            check_file(s, "KalderOut.log", LOG_START + b"Run loop \n")
            check_file(s, "KalderOut.err", NEW_RUN)
            check_file(s, "loop.sim.log", f"For {count} \nAssign %n CTint 5 \nRem pass \nNext  \n".encode())
        finally:
            s.close()


def test_sigterm_during_a_delay_ends_it_at_once(kalder, table):
    for _ in range(REPEATS):
        s = start(kalder, table)
        try:
            s.type("Delay 60000\n")
            time.sleep(SETTLE)
            s.signal(signal.SIGTERM)
            ended_promptly(s, s.wait, -signal.SIGTERM)
            check_file(s, "KalderOut.log", LOG_START + b"Delay 60000 \n")
        finally:
            s.close()


def test_kill_9_during_a_script_leaves_every_error_line_on_disk(kalder, table):
    # The standard logs are buffered and lost with the process; the error logs
    # are written through, so their "New Run" mark and the error lines of the
    # commands run so far survive a kill -9.
    script = "Assign %a CTint 1\nAssign %b CTint 2\nAssert %a == %b continue\nDelay 60000\nRem never\n"
    for _ in range(REPEATS):
        s = start(kalder, table)
        try:
            write(s, "s.sim", script)
            s.type("Run s\n")
            s.expect("Delay 60000 \r\n")
            s.signal(signal.SIGKILL)
            ended_promptly(s, s.wait, -signal.SIGKILL)
            check_file(s, "KalderOut.err", NEW_RUN)
            check_file(s, "s.sim.err", b"Check - Test Failed\n")
        finally:
            s.close()


def test_end_of_input_leaves_the_logs_complete(kalder, table):
    for _ in range(REPEATS):
        s = start(kalder, table)
        try:
            s.type("Rem one\n")
            s.expect(PROMPT)
            s.type("\x04")  # Ctrl-D on an empty line
            ended_promptly(s, s.wait, 0)
            check_file(s, "KalderOut.log", LOG_START + b"Rem one \nKalder> ")
            check_file(s, "KalderOut.err", NEW_RUN)
        finally:
            s.close()


if __name__ == "__main__":
    run([test_ctrl_c_ends_a_script_after_its_current_line,
         test_ctrl_c_ends_the_pass_of_a_replayed_loop,
         test_sigterm_or_sighup_at_the_prompt_leaves_the_logs_complete,
         test_sigterm_or_a_hang_up_during_a_script_leaves_every_log_complete,
         test_sigterm_during_a_long_loop_leaves_every_log_complete,
         test_sigterm_during_a_delay_ends_it_at_once,
         test_kill_9_during_a_script_leaves_every_error_line_on_disk,
         test_end_of_input_leaves_the_logs_complete])
