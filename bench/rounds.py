#!/usr/bin/env python3
"""Times a row's commands as whole processes in rounds, and writes the row's figures as JSON.

Each round runs every command once, the prepare before each (not timed). The order turns by one
command from round to round, so that over every k rounds (k commands) each command runs first, in
each middle place and last once: a machine whose load drifts, or whose last run of a round is the
slow one, weighs on every side alike. The rounds are rounded up to a multiple of k; one warm-up
round is not counted.

The commands run without a shell: each is split as a shell splits words, into steps joined by "&&",
each step started directly (its ">/dev/null", "2>&1" and ">>FILE" honoured) and the next only when
it ended with 0. Every side pays the same start of a process per step, and nothing is subtracted:
a short command is not shortened by a guess of its shell's start-up.

Each command's processor time (user and system, of its steps as the kernel counts them when they
are reaped) is kept beside its wall time.

A command whose output has a line "own seconds: X" (the job's own time, measured inside its
process) also gives the figure "<label> (own)"; so does dd's summary ("... copied, X s, ..." on its
standard error, taken with 2>&1), which times its copy from its files' opening to the end, the flush
of conv=fsync included.

Usage: rounds.py OUT_JSON RUNS BUSY PREPARE LABEL COMMAND [LABEL COMMAND]...
BUSY: the number of busy processes (endless shell loops) running beside every round, 0 for none.
PAIRS_CPUS in the environment ("0,1"): the commands and the busy processes run on those processors.
Prints one line per round (the order and the load) on stderr.
"""

import json
import math
import os
import re
import resource
import shlex
import signal
import statistics
import subprocess
import sys
import time

OWN = re.compile(rb"^own seconds: ([0-9.eE+-]+)$", re.M)
DD_OWN = re.compile(rb" copied, ([0-9.eE+-]+) s, ")


def steps_of(command):
    """The command's steps: (argv, stdout, stderr) with stdout/stderr a path, "stdout" or None."""
    steps, argv, out, err = [], [], None, None
    words = shlex.split(command)
    i = 0
    while i < len(words):
        w = words[i]
        if w == "&&":
            steps.append((argv, out, err))
            argv, out, err = [], None, None
        elif w in (">", ">>", "2>"):
            target = (words[i + 1], w)
            if w == "2>":
                err = target
            else:
                out = target
            i += 1
        elif w.startswith(">>"):
            out = (w[2:], ">>")
        elif w.startswith("2>") and w != "2>&1":
            err = (w[2:], ">")
        elif w.startswith(">"):
            out = (w[1:], ">")
        elif w == "2>&1":
            err = "stdout"
        else:
            argv.append(w)
        i += 1
    steps.append((argv, out, err))
    return steps


def open_target(target):
    path, how = target
    return open(path, "ab" if how == ">>" else "wb")


# PAIRS_CPUS (say "0,1"): every command and every busy loop of the row runs on those processors only.
CPUS = {int(c) for c in os.environ.get("PAIRS_CPUS", "").split(",") if c.strip()}


def pin():
    if CPUS:
        os.sched_setaffinity(0, CPUS)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_timed(command):
    """Runs the command's steps; returns (wall seconds, own seconds or None, exit code, processor
    seconds of its steps, user and system)."""
    steps = steps_of(command)
    own = None
    cpu_before = children_cpu()
    start = time.perf_counter()
    code = 0
    for argv, out, err in steps:
        files = []
        stdout = subprocess.PIPE
        if out is not None:
            stdout = open_target(out)
            files.append(stdout)
        if err == "stdout":
            stderr = subprocess.STDOUT
        elif err is not None:
            stderr = open_target(err)
            files.append(stderr)
        else:
            stderr = None
        proc = subprocess.Popen(argv, stdout=stdout, stderr=stderr, preexec_fn=pin)
        text = proc.communicate()[0]
        code = proc.returncode
        for f in files:
            f.close()
        if text:
            found = OWN.search(text) or DD_OWN.search(text)
            if found:
                own = float(found.group(1))
        if code != 0:
            break
    wall = time.perf_counter() - start
    return wall, own, code, children_cpu() - cpu_before


def load_now():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def main():
    out_json, runs, busy, prepare = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rest = sys.argv[5:]
    labels, commands = rest[0::2], rest[1::2]
    k = len(labels)
    rounds = max(1, math.ceil(runs / k)) * k
    name = os.path.splitext(os.path.basename(out_json))[0]
    loops = [subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=pin) for _ in range(busy)]
    times = {label: [] for label in labels}
    cpus = {label: [] for label in labels}
    own = {label: [] for label in labels}
    loads, orders, failures = [], [], []
    try:
        for r in range(rounds + 1):
            order = list(range(k)) if r == 0 else [(i + r - 1) % k for i in range(k)]
            before = load_now()
            measured = {}
            for i in order:
                subprocess.run(["bash", "-c", prepare], check=True)
                measured[i] = run_timed(commands[i])
                if measured[i][2] != 0:
                    failures.append("%s round %d: exit %d" % (labels[i], r, measured[i][2]))
            after = load_now()
            print("%-22s round %d/%d%s: order %s; load %.2f -> %.2f" % (
                name, r, rounds, " (warm-up)" if r == 0 else "", ", ".join(labels[i] for i in order), before,
                after), file=sys.stderr)
            if r == 0:
                continue
            loads.append([before, after])
            orders.append([labels[i] for i in order])
            for i in range(k):
                times[labels[i]].append(measured[i][0])
                cpus[labels[i]].append(measured[i][3])
                if measured[i][1] is not None:
                    own[labels[i]].append(measured[i][1])
    finally:
        for p in loops:
            p.send_signal(signal.SIGTERM)
            p.wait()
    results = []
    for label in labels:
        series = [(label, times[label])]
        if len(own[label]) == rounds:
            series.append(("%s (own)" % label, own[label]))
        for command, values in series:
            results.append({"command": command, "median": statistics.median(values), "min": min(values),
                            "max": max(values), "times": values})
        # The processor time of the whole process (its steps, user and system), beside its wall time.
        results[-len(series)]["cpu"] = {"median": statistics.median(cpus[label]), "min": min(cpus[label]),
                                        "max": max(cpus[label]), "times": cpus[label]}
    with open(out_json, "w") as f:
        json.dump({"results": results, "loads": loads, "orders": orders, "busy": busy,
                   "cpus": sorted(CPUS), "failures": failures}, f)
    for failure in failures:
        print("%s: %s" % (name, failure), file=sys.stderr)


if __name__ == "__main__":
    main()
