#!/usr/bin/env python3
"""The game proves the solver: the winning scripts corvale-solve writes are
played through corvale-trace, and every deal must end in a win.

    solver_replay.py SOLVE-BINARY TRACE-BINARY [--seeds FILE | --range 0-399] [--count 300] [--processes 4]

The seeds are those listed in solver_seeds.txt beside this script:
winnable deals whose search is small, so that the test costs little also
sanitized on two cores (the slow deals add time, not checks). With --range
the winnable seeds of that range whose search is small are taken instead.
They are split among a few scripts; each script deals, wins, and deals the next seed again, so the
replays cost a handful of processes. Every seed's clicks must end with the
message "Good job!  You scored ...", and the deal that follows each win
ends a game that nobody played ("You scored 0.").
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

from checks import dumps, run_trace, run_trace_alone

SMALL = 20000  # states


def solve_range(solve, seeds):
    out = subprocess.run([solve, "--seeds", seeds], capture_output=True, text=True, timeout=1800, check=True).stdout
    chosen = []
    for line in out.splitlines():
        seed, verdict, _, states = line.split()[:4]
        if verdict == "winnable" and int(states) <= SMALL:
            chosen.append(seed)
    return chosen


def replay(solve, trace, seeds):
    script = subprocess.run([solve, "--script"] + seeds, capture_output=True, text=True, timeout=1800)
    if script.returncode != 0:
        return ["corvale-solve --script failed (%d): %s" % (script.returncode, script.stderr)]
    try:
        lines = run_trace_alone(trace, script.stdout, "corvale-replay-")
    except AssertionError as failure:
        return [str(failure)]
    messages = [line for line in lines if line.startswith("message ")]
    problems = []
    # Each line's game is won; the deal after it ends a game never played,
    # which ends in silence.
    wins = [m for m in messages if m.startswith('message "Good job!')]
    deals = [m for m in messages if not m.startswith('message "Good job!')]
    if len(wins) != len(seeds):
        problems.append("%d wins for %d seeds" % (len(wins), len(seeds)))
    for seed, message in zip(seeds, wins):
        if not re.fullmatch(r'message "Good job!  You scored -?\d+\.(  You got a new personal best\.)?"', message):
            problems.append("seed %s did not end in a win: %s" % (seed, message))
    for message in deals:
        problems.append("a deal of a game never played said something: %s" % message)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("solve")
    parser.add_argument("trace")
    parser.add_argument("--seeds", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "solver_seeds.txt"))
    parser.add_argument("--range", default=None)
    parser.add_argument("--count", type=int, default=300)
    parser.add_argument("--processes", type=int, default=4)
    args = parser.parse_args()
    solve, trace = os.path.abspath(args.solve), os.path.abspath(args.trace)

    if args.range:
        seeds = solve_range(solve, args.range)
    else:
        with open(args.seeds) as f:
            seeds = [w for line in f if not line.startswith("#") for w in line.split()]
    seeds = seeds[:args.count]
    chunks = [seeds[i::args.processes] for i in range(args.processes)]
    with concurrent.futures.ThreadPoolExecutor(args.processes) as pool:
        results = list(pool.map(lambda chunk: replay(solve, trace, chunk), chunks))
    failures = 0
    for chunk, problems in zip(chunks, results):
        for p in problems:
            print(p)
        failures += len(chunk) if problems else 0
    print("%d passed, %d failed" % (len(seeds) - failures, failures))
    return 1 if failures or len(seeds) < args.count // 2 else 0


if __name__ == "__main__":
    sys.exit(main())
