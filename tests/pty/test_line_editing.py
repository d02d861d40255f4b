"""The line editor at a terminal: a cursor-left edit, recall with the up arrow
and Ctrl-R, Tab completion of a function name and a variable name, the
history file it appends to and the next run recalls from; the standard log of
an edited session as it is with plain reads; no editor off a terminal."""
import os
import shutil
import signal
import stat
import subprocess
import tempfile
import termios
import time

from ptyharness import Session, check, run

PROMPT = "Kalder> "
# A new prompt, behind the line end of the line before; the editor's redraws
# of the line being edited begin with a carriage return only.
NEW_PROMPT = "\r\n" + PROMPT
LEFT = "\x1b[D"
UP = "\x1b[A"
TAB = "\t"
BACKSPACE = "\x7f"
CTRL_A = "\x01"
CTRL_C = "\x03"
CTRL_D = "\x04"
CTRL_R = "\x12"
# The terminals the edits are typed at: one without cursor addressing, one with.
TERMINALS = ("dumb", "xterm")
# An editrc file that turns the editor off: the console then reads plainly.
EDIT_OFF = "edit off\n"
# A console line keeps at most this many characters; the rest is dropped.
LINE_BOUND = 4095
LONG_LINE = 5000
TYPING_PIECE = 500
TYPING_PAUSE = 0.05


def enter(s, keys):
    """Types the keys (ending with Enter) and waits for the next prompt;
    returns the screen text up to it."""
    s.type(keys)
    return s.expect(NEW_PROMPT).decode()


def history_lines(path):
    with open(path, "rb") as f:
        return f.read().decode().split("\n")[:-1]


def test_edit_recall_complete_and_keep_the_lines(kalder, table):
    for terminal in TERMINALS:
        state = tempfile.mkdtemp(prefix="kalder-state-")
        # No KALDER_HISTFILE: the file goes below XDG_STATE_HOME, folders made.
        env = {"TERM": terminal, "KALDER_HISTFILE": "", "XDG_STATE_HOME": state}
        history = os.path.join(state, "kalder", "history")
        s = Session(kalder, table, env=env)
        try:
            s.expect(PROMPT)
            # "CTnt" mended to "CTint" four places left of the end.
            enter(s, "Assign %alpha CTnt 7" + LEFT * 4 + "i\n")
            got = enter(s, "View %alpha\n")
            check("... %alpha     =        7 (INT)\r\n" in got, f"{terminal}: after the edit: {got!r}")
            # The up arrow recalls the line before the View; 7 becomes 8.
            enter(s, UP + UP + BACKSPACE + "8\n")
            # Tab completes the variable name.
            got = enter(s, "View %al" + TAB + "\n")
            check("... %alpha     =        8 (INT)\r\n" in got, f"{terminal}: after recall: {got!r}")
            # Tab completes the function name; its argument prompts read
            # through the editor too, and their answers are not kept.
            s.type("CTses_Cr" + TAB + "\n")
            got = s.expect("  CTses_Create( Arg1 ) Enter 'Session Handle' variable name ?").decode()
            check("CTses_Create" in got, f"{terminal}: completion: {got!r}")
            s.type("%ses\n")
            s.expect("  CTses_Create( Arg2 ) ")
            s.expect("?")
            enter(s, "\n")
            s.type("quit\n")
            check(s.wait() == 0, f"{terminal}: exit code after quit")
            wanted = ["Assign %alpha CTint 7", "View %alpha", "Assign %alpha CTint 8", "View %alpha ",
                      "CTses_Create ", "quit"]
            check(history_lines(history) == wanted, f"{terminal}: history file {history_lines(history)!r}")
        finally:
            s.close()

        # The next run recalls the lines of the file.
        s = Session(kalder, table, env=env)
        try:
            s.expect(PROMPT)
            # Ctrl-R finds the first line; the up arrow then goes back past it
            # (libedit recalls a line without its one trailing blank).
            enter(s, CTRL_R + "int 7\n")
            got = enter(s, UP * 4 + "\n")
            check("... %alpha     =        7 (INT)\r\n" in got, f"{terminal}: second run: {got!r}")
            s.type("quit\n")
            check(s.wait() == 0, f"{terminal}: exit code of the second run")
            check(history_lines(history) == wanted + ["Assign %alpha CTint 7", "View %alpha", "quit"],
                  f"{terminal}: history file after the second run {history_lines(history)!r}")
        finally:
            s.close()
            shutil.rmtree(state, ignore_errors=True)


def test_ctrl_c_and_ctrl_d_while_editing(kalder, table):
    s = Session(kalder, table)
    try:
        s.expect(PROMPT)
        # Ctrl-C drops what was typed: one empty line and a new prompt.
        s.type("abc")
        s.expect("abc")
        s.type(CTRL_C)
        check(s.expect(PROMPT) == b"^C\r\n" + PROMPT.encode(), f"after Ctrl-C: {s.output!r}")
        # Ctrl-D on a line that is not empty deletes the character under the cursor.
        s.type("xquit" + CTRL_A + CTRL_D + "\n")
        check(s.wait() == 0, "exit code after the mended quit")
        check(history_lines(s.history) == ["quit"], f"history file {history_lines(s.history)!r}")
    finally:
        s.close()


def test_a_long_line_keeps_its_first_4095_characters(kalder, table):
    s = Session(kalder, table)
    try:
        s.expect(PROMPT)
        text = "".join(chr(ord("a") + n % 26) for n in range(LONG_LINE))
        # Typed in pieces, the echo read in between, so that neither side of
        # the terminal fills up.
        for at in range(0, LONG_LINE, TYPING_PIECE):
            piece = text[at:at + TYPING_PIECE]
            s.type(piece)
            s.expect(piece[-1])
            time.sleep(TYPING_PAUSE)
        enter(s, "\n")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
        check(history_lines(s.history) == [text[:LINE_BOUND], "quit"],
              f"history file lines of {[len(line) for line in history_lines(s.history)]}")
    finally:
        s.close()


def test_the_editor_takes_the_terminal_again_after_a_stop(kalder, table):
    s = Session(kalder, table)
    try:
        s.expect(PROMPT)
        # Stopped at the prompt (as by Ctrl-Z), the terminal put back into its
        # ordinary mode by the shell, then continued.
        os.kill(s.pid, signal.SIGSTOP)
        modes = termios.tcgetattr(s.fd)
        modes[3] |= termios.ICANON | termios.ECHO
        termios.tcsetattr(s.fd, termios.TCSANOW, modes)
        os.kill(s.pid, signal.SIGCONT)
        # The prompt is shown again once the editor has the terminal back.
        s.expect(PROMPT)
        got = enter(s, "View %e" + TAB + "\n")
        check(got.endswith("View %empty \r\n... %empty     =       {} (KVS)" + NEW_PROMPT), f"after the stop: {got!r}")
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
    finally:
        s.close()


def session_log(kalder, table, env, steps):
    """Runs the steps (keys to type, text to wait for) in a session; answers
    the screen texts, the standard log and whether a history file was made."""
    s = Session(kalder, table, env=env)
    try:
        s.expect(PROMPT)
        screens = []
        for keys, wait_for in steps:
            s.type(keys)
            screens.append(s.expect(wait_for).decode())
        s.type("quit\n")
        check(s.wait() == 0, "exit code after quit")
        return screens, s.file("KalderOut.log"), os.path.exists(s.history)
    finally:
        s.close()


def test_the_standard_log_is_as_with_plain_reads(kalder, table):
    arg1 = "  CTkvs_Create( Arg1 ) Enter 'KVSet Handle' variable name ?"
    arg2 = "  CTkvs_Create( Arg2 ) Enter 'Error' variable name ?"
    pause = "<Push 'enter' to continue, or 'q' to quit help>\r\n"

    def steps(assign):
        return [(assign, NEW_PROMPT), ("View %n\n", NEW_PROMPT), ("CTkvs_Create\n", arg1), ("%k\n", arg2),
                ("%e\n", NEW_PROMPT), ("abc", "abc"), (CTRL_C, NEW_PROMPT), ("help\n", pause), ("q\n", NEW_PROMPT),
                ("View %n %k\n", NEW_PROMPT),
                # The prompts of a loop body being recorded reach the log too.
                ("For 2\n", NEW_PROMPT), ("Rem a\n", NEW_PROMPT), ("Next\n", NEW_PROMPT)]

    folder = tempfile.mkdtemp(prefix="kalder-editrc-")
    try:
        edit_off = os.path.join(folder, "editrc")
        with open(edit_off, "w") as f:
            f.write(EDIT_OFF)
        edited, edited_log, edited_history = session_log(kalder, table, {}, steps("Assign %n CTit 5" + LEFT * 3 + "n\n"))
        plain, plain_log, plain_history = session_log(kalder, table, {"EDITRC": edit_off},
                                                      steps("Assign %n CTint 5\n"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    check(edited_log == plain_log, f"standard logs differ:\n{edited_log!r}\n{plain_log!r}")
    check(b"Kalder> Assign %n CTint 5 \n" in edited_log, f"the edited line: {edited_log!r}")
    check(b"Kalder> For 2 \nKalder> Kalder> Rem a \nNext  \n" in edited_log, f"the loop: {edited_log!r}")
    check(edited_history and not plain_history, "only the edited session keeps a history file")
    # What the two screens show alike: the prompts, Ctrl-C, the help pause.
    for index in (2, 3, 6, 7):
        check(edited[index] == plain[index], f"screen of step {index}: {edited[index]!r} {plain[index]!r}")


def test_a_history_file_that_is_not_regular_is_refused_and_told(kalder, table):
    # A FIFO (no writer: an open that waited would hang), a device that never
    # ends, a folder: each is refused unread, the reason told once, and the
    # lines of the run are still recalled within it.
    for kind in ("fifo", "zero", "folder"):
        state = tempfile.mkdtemp(prefix="kalder-state-")
        path = os.path.join(state, "history")
        if kind == "fifo":
            os.mkfifo(path)
        elif kind == "zero":
            path = "/dev/zero"
        else:
            os.makedirs(path)
        s = Session(kalder, table, env={"KALDER_HISTFILE": path})
        try:
            told = s.expect(PROMPT).decode()
            check(f"kalder: cannot read history file '{path}': not a regular file\r\n" in told,
                  f"{kind}: the warning: {told!r}")
            enter(s, "Assign %a CTint 7\n")
            enter(s, UP + BACKSPACE + "8\n")
            got = enter(s, "View %a\n")
            check("... %a         =        8 (INT)\r\n" in got, f"{kind}: recall within the run: {got!r}")
            s.type("quit\n")
            check(s.wait() == 0, f"{kind}: exit code after quit")
            if kind == "fifo":
                check(stat.S_ISFIFO(os.stat(path).st_mode), "the FIFO is left as it was")
            elif kind == "folder":
                check(os.listdir(path) == [], f"the folder is left empty: {os.listdir(path)!r}")
        finally:
            s.close()
            shutil.rmtree(state, ignore_errors=True)


def test_a_linked_history_file_is_trimmed_through_its_link(kalder, table):
    state = tempfile.mkdtemp(prefix="kalder-state-")
    try:
        target = os.path.join(state, "kept")
        link = os.path.join(state, "history")
        with open(target, "w") as f:
            f.write("".join(f"Rem {n}\n" for n in range(1, 1006)))
        os.symlink(target, link)
        s = Session(kalder, table, env={"KALDER_HISTFILE": link})
        try:
            s.expect(PROMPT)
            s.type("quit\n")
            check(s.wait() == 0, "exit code after quit")
        finally:
            s.close()
        check(os.path.islink(link), "the history file is still a link")
        lines = history_lines(target)
        check(lines == [f"Rem {n}" for n in range(6, 1006)] + ["quit"],
              f"the file the link names: {lines[:2]!r} ... {lines[-2:]!r}, {len(lines)} lines")
    finally:
        shutil.rmtree(state, ignore_errors=True)


def test_off_a_terminal_nothing_is_edited_or_kept(kalder, table):
    work = tempfile.mkdtemp(prefix="kalder-plain-")
    try:
        shutil.copy(table, os.path.join(work, "NXLSsym.tbl"))
        registry = os.path.join(work, "registry")
        os.makedirs(registry)
        history = os.path.join(work, "history")
        env = dict(os.environ, KALDER_REGISTRY_ROOT=registry, KALDER_HISTFILE=history, TERM="xterm")
        welcome = b"Welcome to Kalder (type 'help' for a list of commands)\r\n\n"
        # Standard input a pipe.
        done = subprocess.run([kalder], input=("CTses_Cr" + TAB + "\nquit\n").encode(), cwd=work, env=env,
                              capture_output=True, timeout=30)
        check(done.returncode == 0, "exit code with piped input")
        check(done.stdout.startswith(welcome + b"Kalder> ERROR: Not a known CT_shell Command or Function."),
              f"piped input: {done.stdout[:200]!r}")
        # Standard input a terminal, standard output a pipe.
        master, slave = os.openpty()
        try:
            child = subprocess.Popen([kalder], stdin=slave, stdout=subprocess.PIPE, cwd=work, env=env)
            os.write(master, b"quit\n")
            out, _ = child.communicate(timeout=30)
        finally:
            os.close(master)
            os.close(slave)
        check(child.returncode == 0, "exit code with terminal input and piped output")
        check(out == welcome + b"Kalder> ", f"terminal input, piped output: {out!r}")
        check(not os.path.exists(history), "no history file off a terminal")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    run([test_edit_recall_complete_and_keep_the_lines, test_ctrl_c_and_ctrl_d_while_editing,
         test_a_long_line_keeps_its_first_4095_characters, test_the_editor_takes_the_terminal_again_after_a_stop,
         test_the_standard_log_is_as_with_plain_reads, test_a_history_file_that_is_not_regular_is_refused_and_told,
         test_a_linked_history_file_is_trimmed_through_its_link, test_off_a_terminal_nothing_is_edited_or_kept])
