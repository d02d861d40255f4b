#!/usr/bin/env python3
"""Installs the build into temporary prefixes and runs the installed kalder.

usage: test_install.py CMAKE BUILD_DIR SOURCE_DIR

1. `cmake --install BUILD --prefix P`: the installed tree holds exactly the
   program, the symbol table, the man page (its date and version filled in),
   the README (the language guide it names), the examples, and the registry
   value naming the installed table. The installed kalder, started in
   another folder with no KALDER_REGISTRY_ROOT (and HOME and XDG_STATE_HOME
   in a folder of the test), finds its table through that value and reaches
   the prompt.
2. `DESTDIR=D cmake --install BUILD --prefix /opt/kalder`: the files land under
   D, and the value names the table's final path, without D.
"""
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 60
KEY_FOLDER = "HKEY_LOCAL_MACHINE/SOFTWARE/Zentravo/NXLS Client/Environment"
VALUE_FILE = KEY_FOLDER + "/SymbolTablePath.sz"
TABLE = "share/kalder/NXLSsym.tbl"
MAN_PAGE = "share/man/man1/kalder.1"
EXAMPLES = "share/doc/kalder/examples"
README = "share/doc/kalder/README.md"
REGISTRY = "etc/kalder/registry"

# What the installed kalder shows when it found the table: the symbol's name
# is read back from it.
TYPED = b"Assign %k CTsymbol Sd_keySignals\nView %k\nquit\n"
SHOWN = (b"Welcome to Kalder (type 'help' for a list of commands)\r\n\n"
         b"Kalder> Kalder> ... %k         = Sd_keySignals (SYMBOL)\nKalder> ")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        sys.stdout.write(f"FAILED: {what}\n")


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def read(path):
    with open(path, "rb") as f:
        return f.read()


def install(cmake, build, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir is not None:
        env["DESTDIR"] = destdir
    done = subprocess.run([cmake, "--install", build, "--prefix", prefix], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT_SECONDS)
    check(done.returncode == 0, f"cmake --install --prefix {prefix} exits 0:\n{done.stdout.decode()}")


def expected_tree(source):
    examples = sorted(n for n in os.listdir(os.path.join(source, "examples")) if n.endswith(".sim"))
    check(len(examples) > 0, "the source tree has examples")
    return {"bin/kalder", TABLE, MAN_PAGE, README, REGISTRY + "/" + VALUE_FILE} | {
        EXAMPLES + "/" + name for name in examples}


def test_prefix(cmake, build, source, tmp):
    prefix = os.path.join(tmp, "prefix")
    install(cmake, build, prefix)
    check(files_under(prefix) == expected_tree(source),
          f"the installed tree: {sorted(files_under(prefix) ^ expected_tree(source))} differ")
    value = os.path.join(prefix, REGISTRY, VALUE_FILE)
    if os.path.exists(value):
        check(read(value) == os.path.join(prefix, TABLE).encode(), f"the value names the table: {read(value)!r}")
    check(read(os.path.join(prefix, TABLE)) == read(os.path.join(source, "data", "NXLSsym.tbl")),
          "the installed table is the shipped one")
    check(read(os.path.join(prefix, EXAMPLES, "inbound_call.sim")) ==
          read(os.path.join(source, "examples", "inbound_call.sim")), "the examples are the shipped ones")
    man = read(os.path.join(prefix, MAN_PAGE))
    check(re.search(rb'^\.TH KALDER 1 [0-9]{4}-[0-9]{2}-[0-9]{2} "Kalder [0-9]+\.[0-9]+\.[0-9]+" ', man, re.M)
          is not None, "the man page carries its date and version")
    check(b"@" not in man, "the man page has nothing left unfilled")
    check(read(os.path.join(prefix, README)) == read(os.path.join(source, "README.md")),
          "the language guide the man page names is installed")

    # Another folder, without a table of its own, and a home of the test's.
    work = os.path.join(tmp, "elsewhere")
    home = os.path.join(tmp, "home")
    os.makedirs(work)
    os.makedirs(home)
    env = dict(os.environ)
    for name in ("KALDER_REGISTRY_ROOT", "KALDER_HISTFILE", "KALDER_JUNIT", "KALDER_CT_JOURNAL"):
        env.pop(name, None)
    env["HOME"] = home
    env["XDG_STATE_HOME"] = os.path.join(home, "state")
    done = subprocess.run([os.path.join(prefix, "bin", "kalder")], input=TYPED, cwd=work, env=env,
                          stdout=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    check(done.returncode == 0, f"the installed kalder exits 0, not {done.returncode}")
    check(b"symbol table" not in done.stdout, "no symbol-table failure")
    check(done.stdout == SHOWN, f"the installed kalder reaches the prompt with the table: {done.stdout!r}")
    check(os.path.exists(os.path.join(work, "KalderOut.log")), "its log is in the folder it runs in")

    # --help and --version need nothing installed beside them.
    for flag, start in (("--help", b"usage: kalder [-q] [script [quit]]\n"), ("--version", b"kalder ")):
        done = subprocess.run([os.path.join(prefix, "bin", "kalder"), flag], cwd=work, env=env,
                              stdout=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        check(done.returncode == 0 and done.stdout.startswith(start), f"{flag}: {done.stdout[:80]!r}")


def test_destdir(cmake, build, source, tmp):
    stage = os.path.join(tmp, "stage")
    final = "/opt/kalder"
    there_before = os.path.exists(final)
    install(cmake, build, final, destdir=stage)
    check(there_before or not os.path.exists(final), f"nothing was written to {final} itself")
    root = stage + final
    check(files_under(stage) == {os.path.relpath(os.path.join(root, f), stage) for f in expected_tree(source)},
          f"DESTDIR holds the tree under {final}: {sorted(files_under(stage))}")
    value = os.path.join(root, REGISTRY, VALUE_FILE)
    if os.path.exists(value):
        check(read(value) == (final + "/" + TABLE).encode(), f"the value names the final path: {read(value)!r}")


def main():
    cmake, build, source = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory(prefix="kalder-install-") as tmp:
        test_prefix(cmake, build, source, os.path.join(tmp, "a"))
        test_destdir(cmake, build, source, os.path.join(tmp, "b"))
    sys.stdout.write(f"{'FAILED' if failures else 'passed'}: {len(failures)} failed checks\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
