#!/usr/bin/env python3
"""The tester's loop on the simulated board, cycles per second, with the
waits' own sleeps and with KALDER_WAIT_POLL_MS=1.

    wait_loop.py KALDER SYMBOL_TABLE [--cycles N] [--slow-cycles N] [--repeat N]

One cycle is the README's tester's loop, closed so that it can run again: a
session and a group on Chan2, a play, WaitCmd until the channel plays, its
state, Succeed, the completion event, the status and the record shown, then
the group and the session destroyed. A script runs the cycle in a For loop,
in a fresh temporary folder holding the symbol table and an empty registry,
with the console going to /dev/null; the fastest of --repeat runs counts.

- with KALDER_WAIT_POLL_MS=1 (--cycles, 10000 by default): a WaitCmd whose
  first poll matches ends at once;
- without it (--slow-cycles, 4 by default): every poll sleeps 500 ms, so a
  cycle takes half a second.

The ratio of the two rates is printed, and whether the first reaches the
1,000 cycles a second that a suite of waits against the simulated board
should run at.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

TARGET_CYCLES_PER_SECOND = 1000
TIMEOUT_SECONDS = 600

SETUP = [
    "CTkvs_Create %data %e",
    "CTtran_Initialize %t %data",
]
CYCLE = [
    'CTses_Create(%s,"",0,%empty,%t,SYNC)',
    'CTgrp_Create(%g,%s,"Chan2: player",7,1000,%empty,%t,SYNC)',
    'CTplyr_Play(%g,"prompt.vox",1,0,%empty,%empty,%t,ASYNC)',
    "WaitCmd Chan2 2000 quit Sim_cmdPlay",
    "GetState Chan2",
    "Succeed Chan2 Sim_symNone",
    "CTses_WaitEvent(%s,1000,%t)",
    "View %return %t",
    "CTgrp_Destroy(%g,%empty,%t,SYNC)",
    "CTses_Destroy(%s,%empty,%t,SYNC)",
]
# What the last cycle leaves: the completion of the play, delivered.
DONE = "Assert %return == %ok quit"


def script(cycles):
    lines = SETUP + ["Assign %ok CTstatus OK", f"For {cycles}"] + CYCLE + ["Next", DONE]
    return "\n".join(lines) + "\n"


def run(kalder, table, cycles, env_extra):
    """Seconds of one run of the loop of that many cycles."""
    with tempfile.TemporaryDirectory(prefix="kalder-wait-") as work:
        shutil.copy(table, os.path.join(work, "NXLSsym.tbl"))
        os.makedirs(os.path.join(work, "registry"))
        with open(os.path.join(work, "loop.sim"), "w") as f:
            f.write(script(cycles))
        env = dict(os.environ, KALDER_REGISTRY_ROOT=os.path.join(work, "registry"), KALDER_HISTFILE="/dev/null")
        env.pop("KALDER_WAIT_POLL_MS", None)
        env.update(env_extra)
        started = time.monotonic()
        with open(os.devnull, "wb") as null:
            done = subprocess.run([kalder, "-q", "loop", "quit"], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=null, stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        took = time.monotonic() - started
        if done.returncode != 0:
            sys.exit(f"the loop failed (exit code {done.returncode}): {done.stderr.decode()!r}")
        return took


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kalder")
    parser.add_argument("table")
    parser.add_argument("--cycles", type=int, default=10000)
    parser.add_argument("--slow-cycles", type=int, default=4)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    args.kalder = os.path.abspath(args.kalder)
    args.table = os.path.abspath(args.table)

    fast = min(run(args.kalder, args.table, args.cycles, {"KALDER_WAIT_POLL_MS": "1"}) for _ in range(args.repeat))
    slow = run(args.kalder, args.table, args.slow_cycles, {})
    fast_rate = args.cycles / fast
    slow_rate = args.slow_cycles / slow
    print("The tester's loop on the simulated board (WaitCmd whose first poll matches):")
    print(f"  KALDER_WAIT_POLL_MS=1  {args.cycles:7d} cycles in {fast:7.3f} s  {fast_rate:10,.0f} cycles/s")
    print(f"  unset (500 ms sleeps)  {args.slow_cycles:7d} cycles in {slow:7.3f} s  {slow_rate:10,.1f} cycles/s")
    print(f"  ratio {fast_rate / slow_rate:,.0f}; target {TARGET_CYCLES_PER_SECOND:,} cycles/s "
          f"{'reached' if fast_rate >= TARGET_CYCLES_PER_SECOND else 'NOT reached'}")


if __name__ == "__main__":
    main()
