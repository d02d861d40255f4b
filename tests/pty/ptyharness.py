"""Runs kalder on a pseudo-terminal: type at it, read its screen output.

Each session runs in a fresh temporary folder with the shipped symbol table
and an empty registry root. What is read is what a person would see: the
program's output and the terminal's echo of what was typed (Ctrl-C as ^C).

At a terminal Kalder reads lines through its line editor. Each session keeps
the editor's history file in its own temporary folder (self.history, unless
env names another KALDER_HISTFILE) and reads no editrc file of the tester's.
"""
import os
import pty
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import time
import fcntl

DEFAULT_TIMEOUT = 10.0


class Session:
    def __init__(self, kalder, table, args=(), rows=25, columns=80, env=None, files=None):
        self.tmp = tempfile.mkdtemp(prefix="kalder-pty-")
        self.work = os.path.join(self.tmp, "work")
        registry = os.path.join(self.tmp, "registry")
        os.makedirs(self.work)
        os.makedirs(registry)
        shutil.copy(table, os.path.join(self.work, "NXLSsym.tbl"))
        # Files in the working folder before the program starts: name to text.
        for name, text in (files or {}).items():
            with open(os.path.join(self.work, name), "w") as f:
                f.write(text)
        environment = dict(os.environ)
        environment["KALDER_REGISTRY_ROOT"] = registry
        environment["TERM"] = "dumb"
        self.history = os.path.join(self.tmp, "history")
        environment["KALDER_HISTFILE"] = self.history
        environment["EDITRC"] = os.devnull
        environment.update(env or {})
        pid, fd = pty.fork()
        if pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            os.chdir(self.work)
            os.execve(os.path.abspath(kalder), [kalder] + list(args), environment)
        self.pid = pid
        self.fd = fd
        self.output = b""
        self.seen = 0

    def type(self, text):
        os.write(self.fd, text.encode() if isinstance(text, str) else text)

    def _read_some(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        ready, _, _ = select.select([self.fd], [], [], remaining)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        if not data:
            return False
        self.output += data
        return True

    def expect(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until text appears after what was already matched; returns
        everything from the previous match up to and including text."""
        wanted = text.encode() if isinstance(text, str) else text
        deadline = time.monotonic() + timeout
        while True:
            at = self.output.find(wanted, self.seen)
            if at >= 0:
                chunk = self.output[self.seen:at + len(wanted)]
                self.seen = at + len(wanted)
                return chunk
            if not self._read_some(deadline):
                raise AssertionError(
                    f"did not see {wanted!r}; output after last match: {self.output[self.seen:]!r}")

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Reads until the program exits; returns its exit code."""
        deadline = time.monotonic() + timeout
        while self._read_some(deadline):
            pass
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.02)
        os.kill(self.pid, signal.SIGKILL)
        raise AssertionError("the program did not exit")

    def rest(self):
        return self.output[self.seen:]

    def file(self, name):
        with open(os.path.join(self.work, name), "rb") as f:
            return f.read()

    def signal(self, number):
        """Sends the signal to the program."""
        os.kill(self.pid, number)

    def hang_up(self, timeout=DEFAULT_TIMEOUT):
        """Closes the terminal, as when its window is closed (the program gets
        SIGHUP); returns the exit code once the program has exited."""
        os.close(self.fd)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.02)
        os.kill(self.pid, signal.SIGKILL)
        raise AssertionError("the program did not exit")

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        shutil.rmtree(self.tmp, ignore_errors=True)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def run(tests):
    """Runs each test function with (kalder, table) from the command line."""
    kalder, table = sys.argv[1], sys.argv[2]
    failed = 0
    for test in tests:
        try:
            test(kalder, table)
            print(f"ok   {test.__name__}")
        except AssertionError as error:
            failed += 1
            print(f"FAIL {test.__name__}: {error}")
    sys.exit(1 if failed else 0)
