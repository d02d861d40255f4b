#!/usr/bin/env python3
"""Checks the man page as it stands in the source tree, which is what
`man -l docs/kalder.1` shows and what is installed: `mandoc -T lint` finds
nothing to say of it, and its title line carries a date and the project's
version.

usage: test_man_page.py MAN_PAGE VERSION
"""
import re
import subprocess
import sys

TIMEOUT_SECONDS = 60


def main():
    page, version = sys.argv[1], sys.argv[2]
    failures = 0
    done = subprocess.run(["mandoc", "-T", "lint", page], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=TIMEOUT_SECONDS)
    if done.returncode != 0 or done.stdout:
        sys.stdout.write(f"FAILED: mandoc -T lint: {done.returncode}\n{done.stdout.decode()}")
        failures += 1
    with open(page, encoding="utf-8") as f:
        title = next((line for line in f if line.startswith(".TH ")), "")
    if re.fullmatch(rf'\.TH KALDER 1 [0-9]{{4}}-[0-9]{{2}}-[0-9]{{2}} "Kalder {re.escape(version)}" "User Commands"\n',
                    title) is None:
        sys.stdout.write(f"FAILED: the title line names a date and version {version}: {title!r}\n")
        failures += 1
    sys.stdout.write(f"{'FAILED' if failures else 'passed'}: {failures} failed checks\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
