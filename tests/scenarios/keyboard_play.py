#!/usr/bin/env python3
"""The keyboard plays exactly as the mouse does: random play made of clicks,
and the same play made of keys, give identical dumps after every step (the
`cursor` line aside).

    keyboard_play.py TRACE-BINARY [--seeds 5 6] [--steps 1500]

For each seed a script of random clicks on places (grid places and reserve
cards) runs through corvale-trace with a dump after each click. From those
dumps the test knows the reserve at each step, so it can turn every click
into keys: the arrows that take the keyboard cursor from where it stands to
the place the click hit (found by a search over the cursor's own rules),
then Return. A click that hit nothing while no hand was held changes
nothing and has no key; one that hit nothing while a hand was held is
Escape. The script of keys runs with a dump after each Return or Escape,
and each dump must equal the click's, and say the cursor stands where the
click was.
"""

import argparse
import collections
import os
import random
import sys

from checks import dumps, run_trace, run_trace_alone

NO_PLACES = {(2, 1), (3, 1)}


def run(binary, script):
    return dumps(run_trace_alone(binary, script, "corvale-keys-"))


def field(dump, name):
    return next(line for line in dump if line.startswith(name + " "))[len(name) + 1:]


def without_cursor(dump):
    return [line for line in dump if not line.startswith("cursor ")]


# ---- the cursor's rules, to find the keys to a place ------------------------------------

def step(state, key, count):
    """The cursor (col, row, entry) after one arrow, with `count` reserve cards."""
    col, row, entry = state
    if col == 5:
        if key == "Up":
            return (5, max(1, row - 1), entry)
        if key == "Down":
            return (5, min(count, row + 1), entry)
        if key == "Left":
            return (4, entry, entry)
        return state
    if key == "Right" and col == 4:
        return (5, count, row) if count > 0 else state
    dc = {"Left": -1, "Right": 1}.get(key, 0)
    dr = {"Up": -1, "Down": 1}.get(key, 0)
    c, r = col + dc, row + dr
    while 1 <= c <= 4 and 1 <= r <= 4:
        if (c, r) not in NO_PLACES:
            return (c, r, entry)
        c, r = c + dc, r + dr
    return state


def path(start, target, count):
    """The fewest arrows from `start` to a state at `target` (col, row)."""
    seen = {start: []}
    queue = collections.deque([start])
    while queue:
        state = queue.popleft()
        if state[:2] == target:
            return seen[state], state
        for key in ("Left", "Right", "Up", "Down"):
            nxt = step(state, key, count)
            if nxt not in seen:
                seen[nxt] = seen[state] + [key]
                queue.append(nxt)
    raise AssertionError("no way from %s to %s" % (start, target))


def follow(state, count):
    col, row, entry = state
    if col != 5:
        return state
    return (4, 2, entry) if count == 0 else (5, min(row, count), entry)


# ---- the two scripts -----------------------------------------------------------------

def random_clicks(seed, steps):
    """(col, row) of each click (Col 5: a reserve position, which a click
    below the last card makes the last card), and the name given should it
    win a game."""
    rng = random.Random(seed)
    grid = [(c, r) for c in range(1, 5) for r in range(1, 5) if (c, r) not in NO_PLACES]
    clicks = []
    for _ in range(steps):
        place = (5, rng.randint(1, 16)) if rng.random() < 0.3 else rng.choice(grid)
        clicks.append((place, "p%d" % rng.randint(0, 99)))
    return clicks


def click_line(col, row):
    if col == 5:
        return "click 600 %d" % ((row - 1) * 18 + 2 + 9)
    return "click %d %d" % (col * 128 - 72 + 20, row * 85 - 80 + 30)


def check(binary, seed, steps):
    clicks = random_clicks(seed, steps)
    start = ["seed %d" % seed, "deal", "dump"]
    # Each click's name is queued after it, for a name box a later win shows.
    by_click = run(binary, "\n".join(start + [l for (place, name) in clicks
                                              for l in (click_line(*place), "answer " + name, "dump")]) + "\n")
    before = by_click[0]
    lines = ["seed %d" % seed, "deal", "press Down"]  # the first key only shows the cursor, at (2,2)
    expected = []
    state = (2, 2, 2)
    for ((col, row), name), after in zip(clicks, by_click[1:]):
        count = int(field(before, "reserve").split()[0])
        held = field(before, "hand").startswith("1")
        place = (col, min(row, count)) if col == 5 else (col, row)
        if col == 5 and count == 0:
            # The click hit nothing: with a hand held it dropped it, as
            # Escape does; else it changed nothing.
            lines += ["press Escape", "answer " + name, "dump"] if held else ["answer " + name]
            if held:
                expected.append((after, None))
        else:
            keys, state = path(state, place, count)
            lines += ["press " + k for k in keys] + ["press Return", "answer " + name, "dump"]
            expected.append((after, place))
            state = follow(state, int(field(after, "reserve").split()[0]))
        before = after
    by_key = run(binary, "\n".join(lines) + "\n")
    problems = []
    if len(by_key) != len(expected):
        problems.append("%d dumps by key for %d steps" % (len(by_key), len(expected)))
    for n, (got, (want, place)) in enumerate(zip(by_key, expected)):
        if without_cursor(got) != without_cursor(want):
            diff = [(a, b) for a, b in zip(without_cursor(got), without_cursor(want)) if a != b][:3]
            problems.append("step %d (%s): %s" % (n + 1, place, diff))
            break
        if place:
            where = follow((place[0], place[1], 2), int(field(got, "reserve").split()[0]))[:2]
            if field(got, "cursor") != "%d %d" % where:
                problems.append("step %d: the cursor stands at %s, not at %s" % (n + 1, field(got, "cursor"), where))
                break
    return problems, len(expected)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seeds", type=int, nargs="+", default=[5, 6])
    parser.add_argument("--steps", type=int, default=1500)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    failed = False
    for seed in args.seeds:
        problems, count = check(binary, seed, args.steps)
        print("seed %d: %d steps by key, %s" % (seed, count, "the same dumps" if not problems else "FAILED"))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
