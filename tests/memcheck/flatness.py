#!/usr/bin/env python3
"""Memory and open files stay flat over a long replayed loop.

One kalder process replays a loop body FIRST_PASSES times, then
MORE_PASSES times more; while the shell waits at its prompt after each loop,
its resident memory (VmRSS in /proc/PID/status) and its open files (the
entries of /proc/PID/fd) are sampled. After 1,000,000 passes they must be
what they were after 100,000: the same number of open files, and resident
memory within TOLERANCE_KIB.

usage: flatness.py KALDER TABLE   (an optimised build: a Debug one is slow)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

FIRST_PASSES = 100_000
MORE_PASSES = 900_000
# The heap may settle a page or two differently between the samples; a leak
# of even 8 bytes a pass would show as some 7,000 KiB.
TOLERANCE_KIB = 64
TIMEOUT_SECONDS = 600
PROMPT = b"Kalder> "

# Variables, strings, key-value sets, transaction records and sessions, each
# made and given back once a pass.
BODY = [
    'Assign %n CTint 5',
    'Assign %s CTstring "text"',
    'CTkvs_Create %k %e',
    'CTkvs_PutString %k Sd_keySignals "1 2 3" %e',
    'CTkvs_GetString %k Sd_keySignals %t %e',
    'CTkvs_Destroy %k %e',
    'CTtran_Initialize %tr %empty',
    'CTses_Create(%ss,"",0,%empty,%tr,SYNC)',
    'CTses_Destroy(%ss,%empty,%tr,SYNC)',
]


class Shell:
    """kalder at the other end of two pipes; counts the prompts it shows."""

    def __init__(self, kalder, work, env):
        self.process = subprocess.Popen([kalder], cwd=work, env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.prompts = 0
        self.changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        tail = b""
        while True:
            data = self.process.stdout.read1(65536)
            if not data:
                return
            text = tail + data
            with self.changed:
                self.prompts += text.count(PROMPT)
                self.changed.notify_all()
            tail = text[-(len(PROMPT) - 1):]

    def wait_for_prompts(self, count, what):
        """Waits until the shell has shown count prompts in all."""
        deadline = time.monotonic() + TIMEOUT_SECONDS
        with self.changed:
            while self.prompts < count:
                if not self.changed.wait(timeout=deadline - time.monotonic()):
                    raise AssertionError(f"no prompt after {what}")

    def type(self, lines):
        """Types the lines and waits until the shell prompts after the last:
        each line read at the console, loop body lines too, is prompted for."""
        with self.changed:
            wanted = self.prompts + len(lines)
        self.process.stdin.write("".join(line + "\n" for line in lines).encode())
        self.process.stdin.flush()
        self.wait_for_prompts(wanted, repr(lines[0]))

    def sample(self):
        pid = self.process.pid
        with open(f"/proc/{pid}/status") as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
        return rss, len(os.listdir(f"/proc/{pid}/fd"))


def loop(passes):
    return [f"For {passes}"] + BODY + ["Next"]


def main():
    kalder, table = os.path.abspath(sys.argv[1]), sys.argv[2]
    work = tempfile.mkdtemp(prefix="kalder-flat-")
    try:
        registry = os.path.join(work, "registry")
        os.makedirs(registry)
        shutil.copy(table, os.path.join(work, "NXLSsym.tbl"))
        env = dict(os.environ, KALDER_REGISTRY_ROOT=registry, KALDER_HISTFILE="/dev/null")
        shell = Shell(kalder, work, env)
        shell.wait_for_prompts(1, "the start")
        shell.type(loop(FIRST_PASSES))
        first_rss, first_files = shell.sample()
        started = time.monotonic()
        shell.type(loop(MORE_PASSES))
        took = time.monotonic() - started
        last_rss, last_files = shell.sample()
        shell.process.stdin.write(b"quit\n")
        shell.process.stdin.close()
        code = shell.process.wait(timeout=TIMEOUT_SECONDS)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    passes = FIRST_PASSES + MORE_PASSES
    print(f"after {FIRST_PASSES} passes: VmRSS {first_rss} KiB, {first_files} open files")
    print(f"after {passes} passes: VmRSS {last_rss} KiB, {last_files} open files "
          f"({MORE_PASSES * len(BODY) / took:.0f} commands a second in the second loop)")
    failures = []
    if code != 0:
        failures.append(f"exit code {code}")
    if last_files != first_files:
        failures.append(f"open files went from {first_files} to {last_files}")
    if abs(last_rss - first_rss) > TOLERANCE_KIB:
        failures.append(f"resident memory went from {first_rss} to {last_rss} KiB "
                        f"(tolerance {TOLERANCE_KIB} KiB)")
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print(f"ok   flat within {TOLERANCE_KIB} KiB and the same open files")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
