#!/usr/bin/env python3
"""The table shows only what lies on it: after every event of a long random
play, the picture equals a full redraw of the same state, pixel for pixel.

    leftover_paint.py TRACE-BINARY [--events 3000] [--widths 454 640 1000]

At each client width a script of random events (clicks aimed at places and
off them, drags between places and out of the window, pointer movement, the
key "f", deals with names typed or cancelled) is run through corvale-trace
with a `redraw-check` after every event; each must print `redraw 0`.
"""

import argparse
import os
import random
import sys

from checks import dumps, run_trace, run_trace_alone


def place_point(rng, width, col, row):
    if col == 5:
        i = rng.randint(1, 16)
        return width - 65 + rng.randint(1, 54), (i - 1) * 18 + 2 + rng.randint(0, 17)
    w = width // 5
    return col * w - 72 + rng.randint(0, 69), row * 85 - 80 + rng.randint(0, 79)


def make_script(seed, width, events):
    rng = random.Random(seed)
    lines = ["size %d 480" % width, "seed %d" % seed, "deal"]
    described = []
    for _ in range(events):
        r = rng.random()
        if r < 0.45:
            x, y = place_point(rng, width, rng.randint(1, 5), rng.randint(1, 4))
            event = "click %d %d" % (x, y)
        elif r < 0.75:
            x1, y1 = place_point(rng, width, rng.randint(1, 5), rng.randint(1, 4))
            if rng.random() < 0.15:
                x2, y2 = rng.choice([(-40, 200), (width + 40, 100), (300, 470), (300, 900)])
            else:
                x2, y2 = place_point(rng, width, rng.randint(1, 5), rng.randint(1, 4))
            event = "drag %d %d %d %d" % (x1, y1, x2, y2)
        elif r < 0.85:
            event = "move %d %d" % (rng.randint(-40, width + 40), rng.randint(-40, 520))
        elif r < 0.92:
            event = "key f"
        else:
            lines.append(rng.choice(["answer p%d" % rng.randint(0, 99), "cancel"]))
            event = "deal"
        lines += [event, "redraw-check"]
        described.append(event)
    return "\n".join(lines) + "\n", described


def run(binary, seed, width, events):
    script, described = make_script(seed, width, events)
    try:
        lines = run_trace_alone(binary, script, "corvale-paint-")
    except AssertionError as failure:
        return [str(failure)]
    checks = [line for line in lines if line.startswith("redraw ")]
    if len(checks) != len(described):
        return ["%d checks for %d events" % (len(checks), len(described))]
    problems = []
    for i, (check, event) in enumerate(zip(checks, described)):
        if check != "redraw 0":
            problems.append("width %d, event %d (%s): %s pixels differ from a full redraw"
                            % (width, i + 1, event, check.split()[1]))
    return problems[:10]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--events", type=int, default=3000)
    parser.add_argument("--widths", type=int, nargs="+", default=[454, 640, 1000])
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    failed = False
    for width in args.widths:
        problems = run(binary, width, width, args.events)
        print("width %d: %d events, %s" % (width, args.events, "every picture a full redraw's" if not problems else
                                           "FAILED"))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
