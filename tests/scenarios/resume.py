#!/usr/bin/env python3
"""A game kept at the close comes back at the next start, through
corvale-trace (`close-keep` closes as the window does, `resume` starts as
it does):

  - random play, then the close: the next start shows the game exactly as
    it was, and undoing every step and redoing them all gives, dump for
    dump, what the first run gives going on without a close;
  - two copies that each close a game in one folder, then two copies
    started together: each gets one of the games (the newer first), none
    the same;
  - a kept game that is damaged: reported once, put aside, the start goes
    on without it, and the scores are untouched.

    resume.py TRACE-BINARY
"""

import os
import random
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from undo_play import play  # noqa: E402

from checks import dumps, run_checks, run_trace

# What a player sees of the game (the hand is dropped at the close: its
# stale fields, never shown, are not kept).
TABLE = ("score ", "panel ", "reserve ", "pile ")


def table_dumps(lines):
    """Each dump's table lines, in order."""
    return dumps(lines, only=TABLE)


def walk(steps):
    return ["dump"] + ["undo", "dump"] * steps + ["redo", "dump"] * steps


def test_a_game_comes_back_as_it_was(binary):
    problems = []
    for seed in (21, 22, 23):
        with tempfile.TemporaryDirectory(prefix="corvale-resume-") as folder:
            played = ["seed %d" % seed, "deal", "deal"] + play(seed, 300)
            went_on = table_dumps(run_trace(binary, "\n".join(played + walk(200)) + "\n", folder))
        with tempfile.TemporaryDirectory(prefix="corvale-resume-") as folder:
            run_trace(binary, "\n".join(played + ["close-keep"]) + "\n", folder)
            kept = [f for f in os.listdir(folder) if f.startswith("corvale.game.")]
            if kept != ["corvale.game.1"]:
                problems.append("seed %d: the game kept as %s" % (seed, kept))
            came_back = table_dumps(run_trace(binary, "\n".join(["resume"] + walk(200)) + "\n", folder))
        if came_back != went_on:
            first = next(i for i, (a, b) in enumerate(zip(came_back, went_on)) if a != b) if len(came_back) == len(
                went_on) else "the number of dumps"
            problems.append("seed %d: the resumed game differs at dump %s" % (seed, first))
    return problems


def test_two_kept_games_go_one_to_each_start(binary):
    problems = []
    with tempfile.TemporaryDirectory(prefix="corvale-two-") as folder:
        fifo = os.path.join(folder, "go")
        os.mkfifo(fifo)
        for seed in (1, 2):
            run_trace(binary, "seed %d\ndeal\ndeal\nclick 190 120\nclose-keep\n" % seed, folder)
        results = {}

        def start(name, lines):
            results[name] = run_trace(binary, "\n".join(lines) + "\n", folder)

        # The first start holds its game (waits on the FIFO) while the second starts.
        first = threading.Thread(target=start, args=("first", ["resume", "dump", "wait " + fifo]))
        first.start()
        with open(fifo, "wb") as go:
            # The first has resumed and waits: now the second.
            start("second", ["resume", "dump"])
            go.write(b"x")
        first.join()
        reserves = [next(l for l in results[n] if l.startswith("reserve ")) for n in ("first", "second")]
        decks = {seed: next(l for l in run_trace(binary, "seed %d\ndeal\ndeal\ndump\n" % seed, tempfile.mkdtemp())
                            if l.startswith("reserve ")) for seed in (1, 2)}
        if reserves != [decks[2], decks[1]]:
            problems.append("each start should get one game, the newer first: %s against %s" % (reserves, decks))
    return problems


def test_a_damaged_game_is_told_once_and_put_aside(binary):
    problems = []
    with tempfile.TemporaryDirectory(prefix="corvale-damaged-") as folder:
        scores = bytes([3]) + b"Old" + bytes(252) + (90).to_bytes(2, "little")
        with open(os.path.join(folder, "corvale.dat"), "wb") as f:
            f.write(scores * 10)
        with open(os.path.join(folder, "corvale.game.1"), "w") as f:
            f.write("corvale game 1\nidentity 0000000000000001\nsaved 5\nplayed 0\ndealt 1 2 3\n")
        out = run_trace(binary, "resume\ndump\nclose\n", folder)
        messages = [l for l in out if l.startswith("message ")]
        if len(messages) != 1 or "corvale.game.1 could not be resumed" not in messages[0]:
            problems.append("the damaged game should be told once: %s" % messages)
        if 'label "Deal to begin."' not in out:
            problems.append("the start should go on as without a game")
        if not os.path.exists(os.path.join(folder, "corvale.game.1.bad")) or \
                os.path.exists(os.path.join(folder, "corvale.game.1")):
            problems.append("the damaged game should be put aside")
        with open(os.path.join(folder, "corvale.dat"), "rb") as f:
            if f.read() != scores * 10:
                problems.append("the scores were touched")
        out = run_trace(binary, "resume\nclose\n", folder)  # told once: not again
        if any(l.startswith("message ") for l in out):
            problems.append("the damaged game was told again")
    return problems


def main():
    return run_checks((test_a_game_comes_back_as_it_was, test_two_kept_games_go_one_to_each_start,
                      test_a_damaged_game_is_told_once_and_put_aside), os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
