#!/usr/bin/env python3
"""Clicks on both sides of every boundary of the hit test, through corvale-trace.

    click_boundaries.py TRACE-BINARY

A click at (X, Y) must hit the place that the layout puts under the client
pixel (X, Y), for a client area 640 pixels wide. Each point is tried twice on
a fresh deal, and the dump after the click shows what was hit:

  - with nothing in hand: a face-down stack turns, a reserve card is picked up;
  - holding a Queen from the reserve: an empty build pile or court cell takes it.

A point that changes nothing in either way hit no place (or the places (2, 1)
and (3, 1), which are no places).
"""

import os
import sys

from checks import dumps, run_trace, run_trace_alone

NONE = None

# (x, y, the place hit), at width 640: columns start at 56, 184, 312 and 440,
# the reserve at 576; grid rows are hit where they are drawn, from their
# tops at y 5, 90, 175 and 260 to the next row's, row 4 down to 345 (the
# bottom of a run of thirteen drawings); reserve cards start every 18
# pixels from y 2, the last has no bottom.
CASES = [
    (55, 100, NONE), (56, 100, (1, 2)), (183, 100, (1, 2)), (184, 100, (2, 2)),
    (311, 100, (2, 2)), (312, 100, (3, 2)), (439, 100, (3, 2)), (440, 100, (4, 2)),
    (575, 100, (4, 2)), (576, 100, (5, 6)),
    (100, 4, NONE), (100, 5, (1, 1)), (100, 89, (1, 1)), (100, 90, (1, 2)),
    (100, 174, (1, 2)), (100, 175, (1, 3)), (100, 259, (1, 3)), (100, 260, (1, 4)),
    (100, 345, (1, 4)), (100, 346, NONE),
    (250, 4, NONE), (250, 5, NONE), (250, 89, NONE), (250, 90, (2, 2)),
    (250, 174, (2, 2)), (250, 175, (2, 3)), (250, 259, (2, 3)), (250, 260, (2, 4)),
    (250, 345, (2, 4)), (250, 346, NONE),
    (600, 1, NONE), (600, 2, (5, 1)), (600, 19, (5, 1)), (600, 20, (5, 2)),
    (600, 300, (5, 16)), (600, 479, (5, 16)),
    # Outside the client area: the nearest pixel inside is clicked.
    (-5, 100, NONE), (700, 100, (5, 6)), (600, -3, NONE), (600, 2000, (5, 16)),
]

SEED = 1


def parse_dumps(lines):
    """Each dump as {'hand': [...], 'reserve': [...], (col, row): flags}."""
    parsed = []
    for block in dumps(lines, only=("hand ", "reserve ", "pile ")):
        current = {}
        for words in (line.split() for line in block):
            if words[0] == "hand":
                current["hand"] = words[1:]
            elif words[0] == "reserve":
                current["reserve"] = words[2:]
            else:
                current[(int(words[1]), int(words[2]))] = words[3]
        parsed.append(current)
    return parsed


def place_hit(before, idle, holding):
    """The place a probe hit, from the dumps after each way of clicking."""
    if idle["hand"][0] == "1":
        return int(idle["hand"][3]), int(idle["hand"][4])
    for place, flags in idle.items():
        if isinstance(place, tuple) and flags != before[place]:
            return place  # a stack turned
    for place, flags in holding.items():
        if isinstance(place, tuple) and flags[0] != before[place][0]:
            return place  # a place took the Queen
    return NONE


def run(binary, script):
    return parse_dumps(run_trace_alone(binary, script, "corvale-clicks-"))


def main():
    binary = os.path.abspath(sys.argv[1])
    deal = "seed %d\ndeal\n" % SEED
    (before,) = run(binary, deal + "dump\n")
    queen = next(i for i, card in enumerate(before["reserve"], 1) if card.split(":")[1] == "12")
    pick_queen = "click 600 %d\n" % ((queen - 1) * 18 + 2 + 8)

    script = ""
    for x, y, _ in CASES:
        script += deal + "click %d %d\ndump\n" % (x, y)
        script += deal + pick_queen + "click %d %d\ndump\n" % (x, y)
    dumps = run(binary, script)
    if len(dumps) != 2 * len(CASES):
        raise SystemExit("expected %d dumps, got %d" % (2 * len(CASES), len(dumps)))

    failures = 0
    for k, (x, y, expected) in enumerate(CASES):
        got = place_hit(before, dumps[2 * k], dumps[2 * k + 1])
        if got != expected:
            failures += 1
            print("click %d %d hit %s, expected %s" % (x, y, got, expected))
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
