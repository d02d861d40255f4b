#!/usr/bin/env python3
"""Checks scripts/install-deps.sh, the one script that `make run`, `make test`
and .ci/run install what is missing with.

usage: test_deps.py SOURCE_DIR

On this machine, which builds and tests Kalder, nothing of the program's
group is missing: the script says nothing and succeeds. Then it runs with a
PATH that holds only stand-ins (so that the program's tools all look missing;
a package checked by a file of its own stays as this machine has it): id answers the user's number, sudo works or not, apt-get notes how
it was called. As root it installs the missing packages with apt-get; as
another user through sudo when that needs no password; else one line on
standard error names the packages and it fails, as --check does; apt-get is
then never called.
"""
import os
import stat
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60
# The program's group, missing where none of its tools can be found; a
# package found by a file of its own is missing only where that file is.
BUILD_PACKAGES = " ".join(["make", "cmake", "ninja-build", "g++", "pkg-config", "libedit-dev", "protobuf-compiler"] + (
    [] if os.path.exists("/usr/include/google/protobuf/message.h") else ["libprotobuf-dev"]))

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        sys.stdout.write(f"FAILED: {what}\n")


STUBS = {
    "id": '#!/bin/sh\necho "$STUB_UID"\n',
    "sudo": '#!/bin/sh\n[ "$STUB_SUDO" = works ] || exit 1\nshift\necho "sudo $*" >> "$STUB_LOG"\nexec "$@"\n',
    "apt-get": '#!/bin/sh\necho "apt-get $*" >> "$STUB_LOG"\n',
}


def run_script(script, folder, args, uid, sudo):
    stubs = os.path.join(folder, "bin")
    os.makedirs(stubs, exist_ok=True)
    for name, text in STUBS.items():
        path = os.path.join(stubs, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    # The script runs apt-get through env, and tries sudo with true, which
    # are there as always.
    for name, real in (("env", "/usr/bin/env"), ("true", "/bin/true")):
        if not os.path.exists(os.path.join(stubs, name)):
            os.symlink(real, os.path.join(stubs, name))
    log = os.path.join(folder, "calls")
    if os.path.exists(log):
        os.remove(log)
    env = {"PATH": stubs, "STUB_UID": str(uid), "STUB_SUDO": sudo, "STUB_LOG": log}
    done = subprocess.run(["/bin/bash", script] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIMEOUT_SECONDS)
    calls = open(log).read().splitlines() if os.path.exists(log) else []
    return done.returncode, done.stdout.decode(), done.stderr.decode(), calls


def main():
    script = os.path.join(sys.argv[1], "scripts", "install-deps.sh")

    done = subprocess.run(["bash", script, "build"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIMEOUT_SECONDS)
    check(done.returncode == 0 and done.stdout == b"" and done.stderr == b"",
          f"nothing missing here: {done.returncode} {done.stdout!r} {done.stderr!r}")

    with tempfile.TemporaryDirectory(prefix="kalder-deps-") as folder:
        install = f"apt-get install -y -qq {BUILD_PACKAGES}"
        code, out, err, calls = run_script(script, folder, ["build"], 0, "refused")
        check(code == 0 and calls == ["apt-get update -qq", install], f"as root: {code} {calls} {err!r}")
        check(out == f"installing: {BUILD_PACKAGES}\n", f"as root, what it says: {out!r}")

        code, out, err, calls = run_script(script, folder, ["build"], 1000, "works")
        check(code == 0 and calls == ["sudo true", "sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq",
                                      "apt-get update -qq",
                                      f"sudo env DEBIAN_FRONTEND=noninteractive {install}", install],
              f"through sudo: {code} {calls} {err!r}")

        code, out, err, calls = run_script(script, folder, ["build"], 1000, "refused")
        check(code != 0 and calls == [], f"without root or sudo nothing is installed: {code} {calls}")
        check(err == f"kalder: missing packages (install them as root: apt-get install {BUILD_PACKAGES})\n",
              f"one line names the packages: {err!r}")

        code, out, err, calls = run_script(script, folder, ["--check", "test"], 0, "works")
        check(code != 0 and calls == [] and err.startswith(f"kalder: missing packages: {BUILD_PACKAGES} python3 "),
              f"--check installs nothing: {code} {calls} {err!r}")

        code, out, err, calls = run_script(script, folder, ["everything"], 0, "works")
        check(code == 2 and calls == [] and err.startswith("usage: "), f"an unknown group: {code} {err!r}")

    sys.stdout.write(f"{'FAILED' if failures else 'passed'}: {len(failures)} failed checks\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
