#!/usr/bin/env python3
"""Undo and redo through corvale-trace: after random play, undoing step by
step goes back through every table the play passed, to the one dealt, and
redoing goes forward through them again to the last, dump for dump.

    undo_play.py TRACE-BINARY [--seeds 11 12] [--events 1500]

The play is made of clicks aimed at places (a third of them at reserve
cards), pointer movement, drags and now and then the key "f". A step is an
event after which the table or the score differs; every other event (a
pick-up, a drop) leaves nothing to undo. (A game won on the way would end
the histories: the seeds are ones whose play wins nothing.)
"""

import argparse
import os
import random
import sys

from checks import dumps, run_trace, run_trace_alone

TABLE = ("score ", "reserve ", "pile ")


def place_point(rng, col, row):
    if col == 5:
        return 600, (row - 1) * 18 + 2 + rng.randint(0, 17)
    return col * 128 - 72 + rng.randint(0, 69), row * 85 - 80 + rng.randint(0, 79)


def play(seed, events):
    rng = random.Random(seed)
    lines = []
    for _ in range(events):
        r = rng.random()
        col, row = (5, rng.randint(1, 16)) if rng.random() < 0.33 else (rng.randint(1, 4), rng.randint(1, 4))
        if r < 0.75:
            lines.append("click %d %d" % place_point(rng, col, row))
        elif r < 0.85:
            lines.append("drag %d %d %d %d" % (place_point(rng, col, row) + place_point(rng, rng.randint(1, 4),
                                                                                          rng.randint(1, 4))))
        elif r < 0.95:
            lines.append("move %d %d" % (rng.randint(0, 640), rng.randint(0, 480)))
        else:
            lines.append("key f")
    return lines


def run(binary, script):
    out = run_trace_alone(binary, script, "corvale-undo-")
    return [tuple(block) for block in dumps(out, only=TABLE)], out


def check(binary, seed, events):
    moves = play(seed, events)
    start = ["seed %d" % seed, "deal", "dump"]
    dumps, out = run(binary, "\n".join(start + [l for m in moves for l in (m, "dump")]) + "\n")
    if any(line.startswith('message "Good job!') for line in out):
        return ["a game was won on the way, which ends the histories: choose another seed"], 0
    # The tables the steps passed, the dealt one first.
    passed = [dumps[0]]
    for d in dumps[1:]:
        if d != passed[-1]:
            passed.append(d)
    steps = len(passed) - 1
    script = start + [l for m in moves for l in (m,)]
    script += ["undo", "dump"] * (steps + 2) + ["redo", "dump"] * (steps + 2)
    back, _ = run(binary, "\n".join(script) + "\n")
    undone, redone = back[1:steps + 3], back[steps + 3:]
    problems = []
    for k, d in enumerate(undone):
        want = passed[max(0, steps - 1 - k)]
        if d != want:
            problems.append("undo %d of %d: not the table before step %d" % (k + 1, steps, max(0, steps - 1 - k) + 1))
            break
    for k, d in enumerate(redone):
        want = passed[min(steps, k + 1)]
        if d != want:
            problems.append("redo %d of %d: not the table after step %d" % (k + 1, steps, min(steps, k + 1)))
            break
    return problems, steps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seeds", type=int, nargs="+", default=[11, 12])
    parser.add_argument("--events", type=int, default=1500)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    failed = False
    for seed in args.seeds:
        problems, steps = check(binary, seed, args.events)
        print("seed %d: %d steps undone and redone, %s" % (seed, steps, "every table as it was" if not problems
                                                           else "FAILED"))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems) or steps < 50
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
