"""The console at a terminal: the prompt, Ctrl-C, the end of input (Ctrl-D),
after which the terminal's next output starts on a line of its own."""
from ptyharness import Session, check, run

PROMPT = "Kalder> "
WELCOME = "Welcome to Kalder (type 'help' for a list of commands)\r\r\n\r\n"


def test_prompt_after_welcome(kalder, table):
    s = Session(kalder, table)
    try:
        check(s.expect(PROMPT) == (WELCOME + PROMPT).encode(), f"start: {s.output!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


def test_ctrl_c_gives_one_empty_line_and_a_new_prompt(kalder, table):
    for _ in range(3):
        s = Session(kalder, table)
        try:
            s.expect(PROMPT)
            s.type("\x03")
            check(s.expect(PROMPT) == b"^C\r\n" + PROMPT.encode(), f"after Ctrl-C: {s.output!r}")
            s.type("\x03")
            check(s.expect(PROMPT) == b"^C\r\n" + PROMPT.encode(), "after a second Ctrl-C")
            # The next command is unaffected.
            s.type("abc\n")
            check(s.expect(PROMPT) == b"abc\r\nERROR: Not a known CT_shell Command or Function.\r\n" + PROMPT.encode(),
                  f"after abc: {s.output!r}")
            s.type("QuitNow\n")
            check(s.wait() == 0, "exit code after QuitNow")
        finally:
            s.close()


def test_end_of_input_ends_the_program(kalder, table):
    s = Session(kalder, table)
    try:
        s.expect(PROMPT)
        s.type("\x04")  # Ctrl-D on an empty line: end of input
        check(s.wait() == 0, "exit code at end of input")
        check(s.rest() == b"\r\n", f"one line end, nothing more: {s.rest()!r}")
    finally:
        s.close()


if __name__ == "__main__":
    run([test_prompt_after_welcome, test_ctrl_c_gives_one_empty_line_and_a_new_prompt,
         test_end_of_input_ends_the_program])
