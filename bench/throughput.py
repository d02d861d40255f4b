#!/usr/bin/env python3
"""Script throughput, start-up time and peak memory of Kalder, beside tclsh.

    throughput.py MEASURE KALDER SYMBOL_TABLE [--passes N] [--repeat N] [--tclsh PATH] [--startup-runs N]

MEASURE is the helper built from measure.cpp, which runs each program and
reports its times and peak memory.

Each workload runs in a fresh temporary folder holding the symbol table and an
empty registry, with the console going to /dev/null:

- loop:   a script whose "For N" loop replays a body of ten key-value-set
          commands N times (each command echoed to the console);
- flat:   the same N * 10 command lines written out as a plain script;
- prompt: the loop typed at the prompt (standard input), where the replayed
          commands are not echoed;
- tclsh:  the same work in Tcl: a loop doing the same dictionary operations
          and printing the same echo lines;
- nested: a script of a thousand nested "For 1" lines, which end at the
          loops' depth bound.

Each workload runs --repeat times, the workloads taking turns, and the
fastest run counts. Peak resident
memory is the program's own (wait4 in the helper). The loop is run a second
time with a tenth of the passes: equal peaks show the memory stays flat.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The commands of one pass; the echo is what a script shows for each.
BODY = [
    ("CTkvs_PutInt %k @1 42 %e", "CTkvs_PutInt(%k,@1,42,%e)"),
    ("CTkvs_GetInt %k @1 %i %e", "CTkvs_GetInt(%k,@1,%i,%e)"),
    ('CTkvs_PutString %k @2 "text" %e', 'CTkvs_PutString(%k,@2,"text",%e)'),
    ("CTkvs_GetString %k @2 %s %e", "CTkvs_GetString(%k,@2,%s,%e)"),
    ("CTkvs_PutInt %k @3 -7 %e", "CTkvs_PutInt(%k,@3,-7,%e)"),
    ("CTkvs_GetInt %k @3 %i %e", "CTkvs_GetInt(%k,@3,%i,%e)"),
    ("CTkvs_NumElements %k %n %e", "CTkvs_NumElements(%k,%n,%e)"),
    ("CTkvs_PutUInt %k @4 4000000000 %e", "CTkvs_PutUInt(%k,@4,4000000000,%e)"),
    ("CTkvs_GetUInt %k @4 %u %e", "CTkvs_GetUInt(%k,@4,%u,%e)"),
    ("CTkvs_Clear %k %e", "CTkvs_Clear(%k,%e)"),
]
# The Next line a replayed pass ends with is echoed too ("Next" and the
# padding of an empty argument list).
NEXT_ECHO = "Next  "

SETUP = ["CTkvs_Create %k %e", "Assign %n CTint 0", "Assign %u CTuint 0", 'Assign %s CTstring ""']

# The Tcl version: a dictionary for the set, variables for %i, %s, %n, %u,
# and the echo of each command printed as the script shows it.
TCL_SCRIPT = """\
set k [dict create]
set passes [lindex $argv 0]
for {{set p 0}} {{$p < $passes}} {{incr p}} {{
{body}
}}
"""
TCL_BODY = [
    "dict set k 1 42",
    "set i [dict get $k 1]",
    'dict set k 2 "text"',
    "set s [dict get $k 2]",
    "dict set k 3 -7",
    "set i [dict get $k 3]",
    "set n [dict size $k]",
    "dict set k 4 4000000000",
    "set u [dict get $k 4]",
    "set k [dict create]",
]


def tcl_quote(text):
    return "{" + text + "}"


def tcl_script():
    lines = []
    for (command, (_, echo)) in zip(TCL_BODY, BODY):
        lines.append("    " + command)
        lines.append("    puts " + tcl_quote(echo))
    lines.append("    puts " + tcl_quote(NEXT_ECHO))
    return TCL_SCRIPT.format(body="\n".join(lines))


def loop_script(passes):
    lines = SETUP + ["For %d" % passes] + [command for command, _ in BODY] + ["Next"]
    return "\n".join(lines) + "\n"


def write_flat_script(path, passes):
    body = "\n".join(command for command, _ in BODY) + "\n"
    with open(path, "w") as out:
        out.write("\n".join(SETUP) + "\n")
        for _ in range(passes):
            out.write(body)


class Run:
    def __init__(self, line):
        code, wall, user, system, peak = line.split()
        self.code = int(code)
        self.seconds = float(wall)
        self.user = float(user)
        self.system = float(system)
        self.peak_kib = int(peak)


def run(measure, argv, folder, stdin_path=None, env=None, console=os.devnull):
    """Runs the program in the folder with its console to /dev/null (or the file)."""
    line = subprocess.run([measure, stdin_path or os.devnull, console] + argv, cwd=folder, env=env,
                          stdout=subprocess.PIPE, check=True, text=True).stdout
    return Run(line)


def check_same_work(measure, kalder, tclsh, root, table):
    """A few passes of each: Kalder's echo of the loop, from its For line on,
    is what the Tcl loop prints, line for line."""
    passes = 3
    folder = fresh_folder(root, "check", table)
    write(os.path.join(folder, "loop.sim"), loop_script(passes))
    write(os.path.join(folder, "loop.tcl"), tcl_script())
    kalder_console = os.path.join(folder, "kalder.out")
    tcl_console = os.path.join(folder, "tcl.out")
    run(measure, [kalder, "loop", "quit"], folder, env=kalder_env(folder), console=kalder_console)
    run(measure, [tclsh, "loop.tcl", str(passes)], folder, console=tcl_console)
    with open(kalder_console) as f:
        shown = f.read().split("\n")
    with open(tcl_console) as f:
        printed = f.read().split("\n")
    loop_line = "For %d " % passes
    if loop_line not in shown or shown[shown.index(loop_line) + 1:] != printed:
        sys.exit("the Tcl loop does not print what the Kalder loop echoes")


class Workload:
    def __init__(self, label, argv, folder, stdin_path=None, env=None):
        self.label = label
        self.argv = argv
        self.folder = folder
        self.stdin_path = stdin_path
        self.env = env


def fastest(repeat, measure, workloads):
    """The fastest of repeat runs of each workload; the workloads take turns,
    so that a change in the machine's load falls on each of them alike."""
    best = [None] * len(workloads)
    for _ in range(repeat):
        for place, work in enumerate(workloads):
            result = run(measure, work.argv, work.folder, work.stdin_path, work.env)
            if result.code != 0:
                sys.exit("%s: exit code %d" % (work.label, result.code))
            if best[place] is None or result.seconds < best[place].seconds:
                best[place] = result
    return best


def fresh_folder(root, name, table):
    folder = os.path.join(root, name)
    os.makedirs(os.path.join(folder, "registry"))
    shutil.copy(table, os.path.join(folder, "NXLSsym.tbl"))
    return folder


def kalder_env(folder):
    env = dict(os.environ)
    env["KALDER_REGISTRY_ROOT"] = os.path.join(folder, "registry")
    env.pop("KALDER_CT_JOURNAL", None)
    return env


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


def report(label, commands, result):
    rate = commands / result.seconds
    print("%-30s %8d commands %7.3f s (user %.3f, system %.3f) %9.0f commands/s  peak %6d KiB"
          % (label, commands, result.seconds, result.user, result.system, rate, result.peak_kib))
    return rate


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("measure")
    parser.add_argument("kalder")
    parser.add_argument("table")
    parser.add_argument("--passes", type=int, default=100000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--tclsh", default=shutil.which("tclsh") or "")
    parser.add_argument("--startup-runs", type=int, default=101)
    args = parser.parse_args()

    measure = os.path.abspath(args.measure)
    kalder = os.path.abspath(args.kalder)
    table = os.path.abspath(args.table)
    commands = args.passes * len(BODY)
    root = tempfile.mkdtemp(prefix="kalder-bench-")
    try:
        # The replayed loop, run as a script: every command is echoed.
        folder = fresh_folder(root, "loop", table)
        write(os.path.join(folder, "loop.sim"), loop_script(args.passes))
        workloads = [Workload("loop", [kalder, "loop", "quit"], folder, env=kalder_env(folder))]

        # The same loop typed at the prompt: no echo on the console.
        folder = fresh_folder(root, "prompt", table)
        write(os.path.join(folder, "input.txt"), loop_script(args.passes) + "quit\n")
        workloads.append(Workload("prompt loop", [kalder], folder, os.path.join(folder, "input.txt"),
                                  kalder_env(folder)))

        # The same lines, written out flat.
        folder = fresh_folder(root, "flat", table)
        write_flat_script(os.path.join(folder, "flat.sim"), args.passes)
        workloads.append(Workload("flat", [kalder, "flat", "quit"], folder, env=kalder_env(folder)))

        # The same work in Tcl, once it is seen to print what the loop echoes.
        if args.tclsh:
            check_same_work(measure, kalder, args.tclsh, root, table)
            folder = os.path.join(root, "tcl")
            os.makedirs(folder)
            write(os.path.join(folder, "loop.tcl"), tcl_script())
            workloads.append(Workload("tclsh", [args.tclsh, "loop.tcl", str(args.passes)], folder))

        # A tenth of the passes: the peak memory must not depend on them.
        small_passes = max(1, args.passes // 10)
        folder = fresh_folder(root, "small", table)
        write(os.path.join(folder, "loop.sim"), loop_script(small_passes))
        workloads.append(Workload("small loop", [kalder, "loop", "quit"], folder, env=kalder_env(folder)))

        results = fastest(args.repeat, measure, workloads)
        loop, prompt, flat = results[0], results[1], results[2]
        small = results[-1]
        loop_rate = report("kalder For loop (script)", commands, loop)
        prompt_rate = report("kalder For loop (prompt)", commands, prompt)
        report("kalder flat script", commands, flat)
        report("kalder For loop, 1/10 passes", small_passes * len(BODY), small)
        if args.tclsh:
            tcl_rate = report("tclsh loop", commands, results[3])
            print("ratio kalder/tclsh, commands/s: %.2f for the script loop, %.2f for the loop at the prompt"
                  % (loop_rate / tcl_rate, prompt_rate / tcl_rate))
        else:
            print("tclsh not found: no comparison")

        # A thousand nested loops: they stop at the depth bound.
        folder = fresh_folder(root, "nested", table)
        write(os.path.join(folder, "nested.sim"), "For 1\n" * 1000)
        nested = fastest(args.repeat, measure,
                         [Workload("nested", [kalder, "nested", "quit"], folder, env=kalder_env(folder))])[0]
        print("kalder 1000 nested For 1 lines: %.3f s, peak %d KiB" % (nested.seconds, nested.peak_kib))

        # Start-up to the prompt and quit.
        folder = fresh_folder(root, "startup", table)
        write(os.path.join(folder, "quit.txt"), "quit\n")
        times = []
        for _ in range(args.startup_runs):
            started = run(measure, [kalder], folder, os.path.join(folder, "quit.txt"), kalder_env(folder))
            if started.code != 0:
                sys.exit("start-up: exit code %d" % started.code)
            times.append(started.seconds)
        print("start-up and quit: median %.2f ms over %d runs (min %.2f ms)"
              % (statistics.median(times) * 1000, len(times), min(times) * 1000))
        print("peak memory: %d KiB after %d passes, %d KiB after %d passes"
              % (small.peak_kib, small_passes, loop.peak_kib, args.passes))
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
