#!/usr/bin/env python3
"""Runs one golden transcript case and compares what it printed, byte for byte.

A case is a folder:
  args      optional: the command-line arguments, one per line
  stdin     optional: the typed input (standard input is empty without it)
  stdout    the expected standard output; {kalder} stands for the program's path
  stderr    optional: the expected standard error (without it, it is not compared)
  rc        optional: the expected exit code (0 without it)
  runs      optional: how many times the program is run in the same folder (1)
  env       optional: KEY=VALUE lines added to the environment; {tmp} is the folder
  files/    optional: copied into the working folder first
  copy      optional: paths relative to the source tree, one per line, of files
            copied into the working folder first (the shipped examples, say)
  registry/ optional: copied into the registry root first
  expect/   optional: files that must be in the working folder afterwards, byte for byte
  notable   optional: when present, no symbol table is put in the working folder
  links     optional: "NAME TARGET" lines, symbolic links made in the working
            folder first (a log on /dev/full, a log inside a regular file)
  fifos     optional: paths of FIFOs made first, one per line, relative to the
            working folder (../registry/ reaches into the registry root)
  nostdin   optional: when present, the program starts with standard input closed
  filesize  optional: the largest file in bytes the program may write (the
            file-size limit, its signal ignored): a longer write fails with
            EFBIG, as a write to a full disk fails
  stdoutlines optional: standard output is a pipe whose reader takes this many
            lines and then closes it, as `kalder ... | head -N` does; stdout
            then holds those lines
  seconds   optional: each run must end within this many seconds (a read or
            wait that spins fails it); not checked under a wrapper

Each case runs in a fresh temporary folder holding the shipped symbol table,
with KALDER_REGISTRY_ROOT naming an empty folder of its own.

When KALDER_TEST_WRAPPER is set, each run is started under that command (split
as a shell would), e.g. valgrind for `make memcheck`.
"""
import difflib
import os
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT_SECONDS = 30
# A wrapper (valgrind) slows the program down many times over.
WRAPPED_TIMEOUT_SECONDS = 600


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def show_difference(what, expected, actual):
    sys.stdout.write(f"--- {what} differs\n")
    diff = difflib.unified_diff(
        expected.decode("latin-1").splitlines(keepends=True),
        actual.decode("latin-1").splitlines(keepends=True),
        "expected", "actual")
    for line in diff:
        sys.stdout.write(repr(line)[1:-1] + "\n")


def start_child(no_stdin, file_size):
    """What the child does before the program starts: closes standard input,
    limits the size of the files it writes."""
    if no_stdin:
        os.close(0)
    if file_size is not None:
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))


def run_with_head(command, work, env, stdin, lines, timeout):
    """Runs the program with standard output into a pipe whose reader takes
    the first lines and then closes it; answers what ran, with those lines as
    its standard output."""
    with tempfile.TemporaryFile() as typed, tempfile.TemporaryFile() as errors:
        typed.write(stdin)
        typed.seek(0)
        process = subprocess.Popen(command, cwd=work, env=env, stdin=typed, stdout=subprocess.PIPE,
                                   stderr=errors)
        taken = b"".join(process.stdout.readline() for _ in range(lines))
        process.stdout.close()
        try:
            code = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise
        errors.seek(0)
        return subprocess.CompletedProcess(command, code, taken, errors.read())


def main():
    kalder, table, case = sys.argv[1], sys.argv[2], sys.argv[3]
    kalder = os.path.abspath(kalder)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="kalder-case-") as tmp:
        work = os.path.join(tmp, "work")
        registry = os.path.join(tmp, "registry")
        os.makedirs(registry)
        if os.path.isdir(os.path.join(case, "files")):
            shutil.copytree(os.path.join(case, "files"), work)
        else:
            os.makedirs(work)
        if os.path.isdir(os.path.join(case, "registry")):
            shutil.copytree(os.path.join(case, "registry"), registry, dirs_exist_ok=True)
        source_tree = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
        for line in read(os.path.join(case, "copy"), b"").decode().splitlines():
            if line.strip():
                shutil.copy(os.path.join(source_tree, line.strip()), work)
        if not os.path.exists(os.path.join(case, "notable")):
            shutil.copy(table, os.path.join(work, "NXLSsym.tbl"))
        for line in read(os.path.join(case, "links"), b"").decode().splitlines():
            if line.strip():
                name, target = line.split()
                os.symlink(target, os.path.join(work, name))
        for line in read(os.path.join(case, "fifos"), b"").decode().splitlines():
            if line.strip():
                path = os.path.normpath(os.path.join(work, line.strip()))
                os.makedirs(os.path.dirname(path), exist_ok=True)
                os.mkfifo(path)

        env = dict(os.environ)
        env["KALDER_REGISTRY_ROOT"] = registry
        for line in (read(os.path.join(case, "env"), b"").decode().splitlines()):
            if "=" in line:
                key, value = line.split("=", 1)
                env[key] = value.replace("{tmp}", work)

        args = [a for a in read(os.path.join(case, "args"), b"").decode().splitlines()]
        stdin = read(os.path.join(case, "stdin"), b"")
        runs = int(read(os.path.join(case, "runs"), b"1"))
        wrapper = shlex.split(os.environ.get("KALDER_TEST_WRAPPER", ""))
        no_stdin = os.path.exists(os.path.join(case, "nostdin"))
        expected_stderr = read(os.path.join(case, "stderr"))
        bound = read(os.path.join(case, "seconds"))
        file_size = read(os.path.join(case, "filesize"))
        file_size = int(file_size) if file_size is not None else None
        head = read(os.path.join(case, "stdoutlines"))
        timeout = WRAPPED_TIMEOUT_SECONDS if wrapper else TIMEOUT_SECONDS
        for _ in range(runs):
            started = time.monotonic()
            if head is not None:
                done = run_with_head(wrapper + [kalder] + args, work, env, stdin, int(head), timeout)
            else:
                done = subprocess.run(wrapper + [kalder] + args, cwd=work, env=env,
                                      input=None if no_stdin else stdin,
                                      preexec_fn=lambda: start_child(no_stdin, file_size),
                                      stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE if expected_stderr is not None else None,
                                      timeout=timeout)
            took = time.monotonic() - started
            if bound is not None and not wrapper and took > float(bound):
                sys.stdout.write(f"--- the run took {took:.2f} s, more than {float(bound)} s\n")
                failures += 1

        expected = read(os.path.join(case, "stdout"), b"").replace(b"{kalder}", kalder.encode())
        if done.stdout != expected:
            show_difference("stdout", expected, done.stdout)
            failures += 1
        if expected_stderr is not None and done.stderr != expected_stderr:
            show_difference("stderr", expected_stderr, done.stderr)
            failures += 1
        expected_rc = int(read(os.path.join(case, "rc"), b"0"))
        if done.returncode != expected_rc:
            sys.stdout.write(f"--- exit code {done.returncode}, expected {expected_rc}\n")
            failures += 1

        expect_dir = os.path.join(case, "expect")
        if os.path.isdir(expect_dir):
            for name in sorted(os.listdir(expect_dir)):
                expected = read(os.path.join(expect_dir, name)).replace(b"{kalder}", kalder.encode())
                actual = read(os.path.join(work, name))
                if actual is None:
                    sys.stdout.write(f"--- {name} was not written\n")
                    failures += 1
                elif actual != expected:
                    show_difference(name, expected, actual)
                    failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
