#!/usr/bin/env python3
"""Checks the Debian package that `make package` built.

usage: test_package.py BUILD_DIR

`dpkg -c` lists the program, the symbol table, the man page, the README, the
examples and the registry value under /etc; the value names the table's installed path, and
is a configuration file; the control fields name the package, its version (the
packaged program's own, with the features it names), a maintainer, a description
and the libraries it needs; the packaged program looks for its registry under
/etc. Where a mount namespace can be made (root), the package's tree is laid
over /etc and /usr in one, and /usr/bin/kalder, started in another folder,
finds its table.
"""
import glob
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile

TIMEOUT_SECONDS = 60
VALUE = "/etc/kalder/registry/HKEY_LOCAL_MACHINE/SOFTWARE/Zentravo/NXLS Client/Environment/SymbolTablePath.sz"
TABLE = "/usr/share/kalder/NXLSsym.tbl"
SOURCE_TREE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        sys.stdout.write(f"FAILED: {what}\n")


def output(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, check=True, timeout=TIMEOUT_SECONDS).stdout


def main():
    packages = glob.glob(os.path.join(sys.argv[1], "kalder_*.deb"))
    check(len(packages) == 1, f"one package in {sys.argv[1]}: {packages}")
    if len(packages) != 1:
        return 1
    package = packages[0]

    # The listing: "./path" is the last field of each line.
    listed = {line.split(" ./", 1)[1].rstrip("/") for line in output("dpkg", "-c", package).decode().splitlines()}
    examples = sorted(n for n in os.listdir(os.path.join(SOURCE_TREE, "examples")) if n.endswith(".sim"))
    wanted = ["usr/bin/kalder", TABLE[1:], "usr/share/man/man1/kalder.1", "usr/share/doc/kalder/README.md",
              VALUE[1:]] + [
        "usr/share/doc/kalder/examples/" + name for name in examples]
    for path in wanted:
        check(path in listed, f"dpkg -c lists {path}")
    files = {path for path in listed if not any(other.startswith(path + "/") for other in listed)}
    check(files == set(wanted), f"nothing else is packaged: {sorted(files ^ set(wanted))}")

    with tarfile.open(fileobj=io.BytesIO(output("dpkg-deb", "--fsys-tarfile", package))) as tree:
        value = tree.extractfile("." + VALUE).read()
        program = tree.extractfile("./usr/bin/kalder").read()
        man = tree.extractfile("./usr/share/man/man1/kalder.1").read()
    check(value == TABLE.encode(), f"the value names the installed table: {value!r}")
    check(b"/etc/kalder/registry\0" in program, "the packaged program reads the registry under /etc")
    check(b"@PROJECT_VERSION@" not in man, "the man page has its version filled in")

    conffiles = output("sh", "-c", f"dpkg-deb --ctrl-tarfile '{package}' | tar -xO ./conffiles").decode()
    check(conffiles.splitlines() == [VALUE], f"the value is a configuration file: {conffiles!r}")

    fields = {}
    for name in ("Package", "Version", "Maintainer", "Description", "Depends", "Architecture"):
        fields[name] = output("dpkg-deb", "-f", package, name).decode().strip()
    check(fields["Package"] == "kalder", f"the package name: {fields['Package']!r}")
    check(fields["Maintainer"] != "" and fields["Description"] != "", f"a maintainer and a description: {fields}")
    depends = {re.sub(r" \(.*\)", "", part.strip()) for part in fields["Depends"].split(",")}
    for library in ("libc6", "libstdc++6"):
        check(library in depends, f"it depends on {library}: {fields['Depends']!r}")
    with tempfile.TemporaryDirectory(prefix="kalder-package-") as tmp:
        path = os.path.join(tmp, "kalder")
        with open(path, "wb") as f:
            f.write(program)
        os.chmod(path, 0o755)
        needed = output("readelf", "-d", path).decode()
        if "libedit" in needed:
            check("libedit2" in depends, f"linked with libedit, it depends on libedit2: {fields['Depends']!r}")
        version = output(path, "--version").decode()
    # The version, then the features: line editing where libedit is linked.
    editing = "+line-editing" if "libedit" in needed else "-line-editing"
    check(version == f"kalder {fields['Version']}\nfeatures: {editing}\n",
          f"the version is the program's, with its features: {version!r} {fields}")

    run_installed(package)

    sys.stdout.write(f"{'FAILED' if failures else 'passed'}: {len(failures)} failed checks\n")
    return 1 if failures else 0


# Runs the program as the package installs it, without installing it: in a
# mount namespace of its own, the package's tree is laid over /etc and /usr
# (overlay mounts, as root), and /usr/bin/kalder is started in another folder
# with no KALDER_REGISTRY_ROOT. Where such mounts cannot be made, says so.
INSTALLED_RUN = """
mount -t overlay overlay -o lowerdir="$1/etc:/etc" /etc &&
mount -t overlay overlay -o lowerdir="$1/usr:/usr" /usr || exit 77
cd "$2" && env -u KALDER_REGISTRY_ROOT HOME="$2" KALDER_HISTFILE=/dev/null /usr/bin/kalder
"""
TYPED = b"Assign %k CTsymbol Sd_keySignals\nView %k\nquit\n"
SHOWN = (b"Welcome to Kalder (type 'help' for a list of commands)\r\n\n"
         b"Kalder> Kalder> ... %k         = Sd_keySignals (SYMBOL)\nKalder> ")
NOT_POSSIBLE = 77


def run_installed(package):
    with tempfile.TemporaryDirectory(prefix="kalder-package-") as tmp:
        root, work = os.path.join(tmp, "root"), os.path.join(tmp, "work")
        os.makedirs(work)
        subprocess.run(["dpkg-deb", "-x", package, root], check=True, timeout=TIMEOUT_SECONDS)
        try:
            possible = subprocess.run(["unshare", "--mount", "true"], stderr=subprocess.DEVNULL,
                                      timeout=TIMEOUT_SECONDS).returncode == 0
        except FileNotFoundError:
            possible = False
        done = None
        if possible:
            done = subprocess.run(["unshare", "--mount", "sh", "-c", INSTALLED_RUN, "sh", root, work], input=TYPED,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
        if done is None or done.returncode == NOT_POSSIBLE:
            sys.stdout.write("note: no mount namespace here; the packaged program was not run as installed\n")
            return
        check(done.returncode == 0 and done.stdout == SHOWN,
              f"/usr/bin/kalder finds its table through /etc/kalder/registry: {done.returncode} {done.stdout!r}")


if __name__ == "__main__":
    sys.exit(main())
