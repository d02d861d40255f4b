"""Help at a terminal: the listing pauses by the window's height and after
each command section, an answer beginning with a lower-case q stops it, as
Ctrl-C at a pause does, any other answer goes on."""
import os

from ptyharness import Session, check, run

PROMPT = "Kalder> "
PAUSE = "<Push 'enter' to continue, or 'q' to quit help>\r\n"
# The whole listing, as a script prints it without pauses.
LISTING_CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "transcripts",
                            "util_help_script", "stdout")


# The resource commands, listed between the shell commands and the functions;
# their section (its heading and 13 lines) fits one page of every window here.
W1T_RESOURCE_COMMANDS = 13


def listing():
    with open(LISTING_CASE, "rb") as f:
        text = f.read().decode()
    echo = "Help  \n"
    lines = text[text.index(echo) + len(echo):].split("\n")
    check(lines[-1] == "", "the listing ends with a line end")
    return lines[:-1]


def page(lines, first, end):
    """The screen text of listing lines first to end - 1, then the pause."""
    return "".join(line + "\r\n" for line in lines[first:end]) + PAUSE


def first_page_of_a_25_row_window(s, lines):
    """Types help at the prompt and checks the first page it shows."""
    s.expect(PROMPT)
    s.type("help\n")
    # 24 rows give a threshold of 18: the first break where the names
    # change after more than 18 lines, here behind On (19 lines).
    got = s.expect(PAUSE).decode()
    check(got == "help\r\n" + page(lines, 0, 19), f"first page: {got!r}")


def test_pages_of_a_25_row_window(kalder, table):
    lines = listing()
    shell_end = 10 + 17
    resource_end = shell_end + 2 + W1T_RESOURCE_COMMANDS
    s = Session(kalder, table, rows=25)
    try:
        first_page_of_a_25_row_window(s, lines)
        s.type("\n")
        # The rest of the shell commands, then the pause after the section.
        got = s.expect(PAUSE).decode()
        check(got == "\r\n" + page(lines, 19, shell_end), f"second page: {got!r}")
        # A q behind a blank does not stop the listing. The resource commands
        # make one page of 15 lines, then the pause after the section.
        s.type(" q\n")
        got = s.expect(PAUSE).decode()
        check(got == " q\r\n" + page(lines, shell_end, resource_end), f"resource commands: {got!r}")
        check(resource_end - shell_end == 15 and lines[resource_end - 1].startswith("WaitRes "),
              f"resource page ends at {lines[resource_end - 1]!r}")
        # Within one family (CTadm_) the page ends only after more than 21 lines.
        s.type("Q\n")
        got = s.expect(PAUSE).decode()
        check(got == "Q\r\n" + page(lines, resource_end, resource_end + 22), f"first functions: {got!r}")
        check(lines[resource_end + 21].startswith("  CTadm_GetCounterInfo "), f"page ends at {lines[resource_end + 21]!r}")
        # A q stops it.
        s.type("q\n")
        got = s.expect(PROMPT).decode()
        check(got == "q\r\n" + PROMPT, f"after q: {got!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


def test_a_tall_window_pauses_only_after_the_shell_commands(kalder, table):
    lines = listing()
    s = Session(kalder, table, rows=41)
    try:
        s.expect(PROMPT)
        s.type("help\n")
        got = s.expect(PAUSE).decode()
        check(got == "help\r\n" + page(lines, 0, 27), f"first page: {got!r}")
        s.type("quit help\n")
        got = s.expect(PROMPT).decode()
        check(got == "quit help\r\n" + PROMPT, f"after q: {got!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


def test_the_listing_runs_to_its_end(kalder, table):
    lines = listing()
    s = Session(kalder, table, rows=25)
    try:
        s.expect(PROMPT)
        s.type("Help\n")
        check(s.expect("\r\n") == b"Help\r\n", "the typed line")
        # Line by line, answering every pause with Enter, up to the last function.
        pages = [[]]
        while not (pages[-1] and pages[-1][-1] == lines[-1]):
            line = s.expect("\r\n").decode()[:-2]
            if line == PAUSE[:-2]:
                s.type("\n")
                check(s.expect("\r\n") == b"\r\n", "the answer's echo")
                pages.append([])
            else:
                pages[-1].append(line)
        check(s.expect(PROMPT) == PROMPT.encode(), "no pause after the last function")
        check(sum(pages, []) == lines, "every listing line once, in order")
        check(all(len(p) <= 22 for p in pages), f"page sizes {[len(p) for p in pages]}")
        # Every section of commands ends its page.
        ends = [p[-1] for p in pages]
        check(lines[26] in ends and lines[28 + W1T_RESOURCE_COMMANDS] in ends, f"pages end at {ends!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


def test_ctrl_c_at_a_pause_ends_the_listing(kalder, table):
    lines = listing()
    s = Session(kalder, table, rows=25)
    try:
        first_page_of_a_25_row_window(s, lines)
        s.type("\x03")
        got = s.expect(PROMPT).decode()
        check(got == "^C\r\n" + PROMPT, f"after Ctrl-C: {got!r}")
        # The shell goes on as after q.
        s.type("Rem next\n")
        got = s.expect(PROMPT).decode()
        check(got == "Rem next\r\n" + PROMPT, f"the next line: {got!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


if __name__ == "__main__":
    run([test_pages_of_a_25_row_window, test_a_tall_window_pauses_only_after_the_shell_commands,
         test_the_listing_runs_to_its_end, test_ctrl_c_at_a_pause_ends_the_listing])
