#!/usr/bin/env python3
"""The keyboard cursor through corvale-trace, case by case: where each key
leaves it, as the dump's `cursor` line says.

    cursor_cases.py TRACE-BINARY

Every case deals the ordered deck (the reserve holds the spades Ace to King
and the hearts Ace to Three) after a first deal, then runs its lines and
dumps; the last `cursor` line must be the one the case expects.
"""

import os
import sys

from checks import dumps, run_trace, run_trace_alone

ORDERED = "deck " + " ".join("%d:%d" % (s, r) for s in range(1, 5) for r in range(1, 14))


def reserve(i):
    return "click 600 %d" % ((i - 1) * 18 + 2 + 9)


def grid(col, row):
    return "click %d %d" % (col * 128 - 72 + 20, row * 85 - 80 + 30)


def press(*keys):
    return ["press " + k for k in keys]


def move_all_reserve_cards():
    """The sixteen reserve cards onto the build pile (1,2), by the mouse: the
    spades complete a run (which leaves the table), then the hearts."""
    lines = []
    for _ in range(16):
        lines += [reserve(1), grid(1, 2)]
    return lines


CASES = [
    ("the first key only shows the cursor, on the first stack", press("Left"), "2 2"),
    ("Return only shows it too", press("Return"), "2 2"),
    ("Up from (2,2) stays: above it is a no place", press("Down", "Up"), "2 2"),
    ("Up from (3,2) stays", press("Down", "Right", "Up"), "3 2"),
    ("Left at the grid's left edge stays", press("Down", "Left", "Left", "Left"), "1 2"),
    ("Down at the grid's bottom stays", press("Down", "Down", "Down", "Down", "Down"), "2 4"),
    ("Up to a court cell, and Right across both no places", press("Down", "Left", "Up", "Right"), "4 1"),
    ("and Left back across them", press("Down", "Left", "Up", "Right", "Left"), "1 1"),
    ("Right from column 4 enters the reserve at its last card",
     press("Down", "Right", "Right", "Down", "Right"), "5 16"),
    ("Up and Down in the reserve, stopping at its first card",
     press("Down", "Right", "Right", "Right") + press("Up") * 20 + press("Down"), "5 2"),
    ("Down stops at the last card", press("Down", "Right", "Right", "Right", "Down", "Down"), "5 16"),
    ("Right in the reserve stays", press("Down", "Right", "Right", "Right", "Up", "Right"), "5 15"),
    ("Left leaves the reserve for the row it was entered from",
     press("Down", "Down", "Right", "Right", "Right", "Up", "Up", "Left"), "4 3"),
    ("a click hides the cursor", press("Down") + [grid(1, 3)], "none"),
    ("and the next key shows it where the click was", press("Down") + [grid(1, 3)] + press("Up"), "1 3"),
    ("a click on a reserve card: shown on that card", press("Down") + [reserve(7)] + press("Down"), "5 7"),
    ("a click on nothing: shown where it was", press("Down", "Left") + ["click 20 440"] + press("Right"), "1 2"),
    ("a reserve that shrinks under the cursor takes it to its last card",
     press("Down", "Right", "Right", "Right") + [reserve(3), grid(1, 3), "click 20 440"] + press("Down"), "5 15"),
    ("a reserve card further up leaving keeps its position",
     press("Down", "Right", "Right", "Right") + press("Up") * 10 + [reserve(2), grid(1, 3), "click 20 440"]
     + press("Right"), "5 6"),
    ("a reserve that empties under it takes it to (4,2)",
     press("Down", "Right", "Right", "Right") + move_all_reserve_cards() + ["click 20 440"] + press("Up"), "4 2"),
    ("with an empty reserve Right from column 4 stays",
     move_all_reserve_cards() + press("Down", "Right", "Right", "Right"), "4 2"),
    ("a deal keeps the cursor's place and that it is shown",
     press("Down", "Down") + ["cancel", "deal"], "2 3"),
    ("Escape drops a held hand and leaves the cursor as it is",
     press("Down", "Right", "Right", "Right", "Return", "Escape"), "5 16"),
]


def cursor_after(binary, lines):
    script = "\n".join(["deal", ORDERED, "cancel", "deal"] + lines + ["dump"]) + "\n"
    try:
        lines = run_trace_alone(binary, script, "corvale-cursor-")
    except AssertionError as failure:
        return str(failure)[-500:]
    cursors = [line for line in lines if line.startswith("cursor ")]
    return cursors[-1][len("cursor "):] if cursors else "no dump"


def main():
    binary = os.path.abspath(sys.argv[1])
    failed = 0
    for name, lines, expected in CASES:
        got = cursor_after(binary, lines)
        if got != expected:
            print("%s: the cursor is at %s, expected %s" % (name, got, expected))
            failed += 1
    print("%d cases, %d failed" % (len(CASES), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
