#!/usr/bin/env python3
"""The statistics through corvale-trace: a game counts when it ends, won,
or ended by a deal after a step (one undone since, or a restart, too); a
deal of a game never played is none; a game closed and resumed counts
once, when it finally ends; two copies playing at once lose none of each
other's games and count none twice; a reset clears what came before it.

    statistics.py TRACE-BINARY
"""

import os
import sys
import tempfile
import threading

from checks import run_checks, run_trace

HERE = os.path.dirname(os.path.abspath(__file__))


def run(binary, lines, folder):
    return run_trace(binary, "\n".join(lines) + "\n", folder)


def figures(out):
    lines = [l for l in out if l.startswith("statistics ")]
    return lines[-1] if lines else None


def expect(played, won, current, longest_won, longest_lost, best):
    return "statistics played %d won %d current %s longest-won %d longest-lost %d best %s" % (
        played, won, current, longest_won, longest_lost, best)


def won_game():
    """The lines of the known won game (its deal and every click), without
    its first deal and its dumps: it ends in 'Good job!'."""
    with open(os.path.join(HERE, "won_game.trace")) as f:
        lines = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    lines = [l for l in lines if l not in ("dump", "close") and not l.startswith("answer")]
    return lines[lines.index("deal") + 1:]  # the deck, the deal and the clicks


def test_a_series_of_games(binary):
    problems = []
    turn = "click 190 120"  # turns up the top card of (2,2)
    with tempfile.TemporaryDirectory(prefix="corvale-stats-") as folder:
        steps = [
            (["seed 3", "deal", "statistics"], expect(0, 0, 0, 0, 0, "none"), "nothing before a game ends"),
            (["deal", "deal", "statistics"], expect(0, 0, 0, 0, 0, "none"), "a deal never played is no game"),
            ([turn, "deal", "statistics"], expect(1, 0, -1, 0, 1, 5), "a deal after a step: lost"),
            ([turn, "undo", "deal", "statistics"], expect(2, 0, -2, 0, 2, 5), "a step undone still counts"),
            ([turn, "restart", "undo", "restart", "statistics"], expect(2, 0, -2, 0, 2, 5), "a restart ends nothing"),
            (["deal", "statistics"], expect(3, 0, -3, 0, 3, 5), "a restart is a step: the deal counts"),
            (won_game() + ["statistics"], expect(4, 1, "+1", 1, 3, 450), "a won game"),
            (["deal", "statistics"], expect(4, 1, "+1", 1, 3, 450), "the deal after a win: never played"),
            ([turn, "close-keep"], None, "closed mid-game, kept"),
        ]
        out = []
        for lines, wanted, what in steps:
            out = run(binary, ["resume"] + lines, folder) if out else run(binary, lines, folder)
            if wanted and figures(out) != wanted:
                problems.append("%s: %s, expected %s" % (what, figures(out), wanted))
        # The game closed comes back; it counts once, when it ends.
        out = run(binary, ["resume", "statistics", "deal", "statistics"], folder)
        got = [l for l in out if l.startswith("statistics ")]
        if got != [expect(4, 1, "+1", 1, 3, 450), expect(5, 1, -1, 1, 3, 450)]:
            problems.append("a resumed game should count once, at its end: %s" % got)
        # A reset clears what came before; what ends later counts after it.
        out = run(binary, ["yes", "reset-statistics", "statistics", "seed 9", "deal", turn, "deal", "statistics"],
                  folder)
        got = [l for l in out if l.startswith("statistics ")]
        if got != [expect(0, 0, 0, 0, 0, "none"), expect(1, 0, -1, 0, 1, 5)]:
            problems.append("a reset: %s" % got)
        out = run(binary, ["no", "reset-statistics", "statistics"], folder)
        if figures(out) != expect(1, 0, -1, 0, 1, 5):
            problems.append("a reset answered no: %s" % figures(out))
    return problems


def test_two_copies_at_once(binary):
    """Two copies, each ending twenty games at once in one folder: every
    game counts, once."""
    problems = []
    with tempfile.TemporaryDirectory(prefix="corvale-stats-two-") as folder:
        games = 20
        script = lambda seed: ["seed %d" % seed, "fsync-delay 20", "deal"] + ["click 190 120", "deal"] * games + \
            ["close"]
        threads = [threading.Thread(target=run, args=(binary, script(seed), folder)) for seed in (1, 2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        got = figures(run(binary, ["statistics"], folder))
        if got != expect(2 * games, 0, -2 * games, 0, 2 * games, 5):
            problems.append("two copies: %s" % got)
    return problems


def main():
    return run_checks((test_a_series_of_games, test_two_copies_at_once), os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
