#!/usr/bin/env python3
"""Deals by their numbers, through corvale-trace and corvale-solve:

  - deal N is the same table for ever: a few numbers' tables are fixed
    here, and `seed N` with `deal`, and `deal-number N` with `deal`, both
    give them, and `dump` names the number;
  - corvale-solve's seed is the deal number: its winning script for seed N,
    played on `deal-number N`, wins, and a deal it calls unwinnable is
    told "This deal cannot be won" from its start;
  - a kept game keeps its number; a deal of a scripted deck has none.

    deal_numbers.py SOLVE-BINARY TRACE-BINARY
"""

import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import run_checks, run_trace  # noqa: E402

# The reserve (positions 1 to 16, as dealt) and the six stacks (2,2) to
# (3,4), each from its top card down, of a few deals.
FIXED = {
    0: ("1:13 1:3 1:7 1:12 1:2 2:11 2:8 3:7 3:2 3:4 3:3 4:12 4:7 4:13 4:8 4:10",
        ["1:5 1:10 4:1 2:7 1:11 4:6", "3:8 2:1 1:6 3:1 2:9 2:2", "3:13 2:3 3:5 3:11 2:5 1:1",
         "2:4 4:11 3:9 4:5 2:10 4:3", "3:12 4:2 1:9 4:4 3:6 2:6", "2:13 2:12 4:9 3:10 1:8 1:4"]),
    1: ("1:6 1:1 1:7 1:12 1:11 2:7 2:9 3:2 3:11 3:1 3:6 3:13 4:3 4:11 4:10 4:5",
        ["1:9 3:4 4:1 1:10 3:10 4:13", "2:8 2:4 2:5 2:2 1:8 1:4", "2:12 2:10 3:5 4:12 1:2 2:6",
         "3:3 4:4 4:6 3:12 2:11 2:3", "4:7 2:13 1:13 4:2 4:9 4:8", "3:9 3:8 1:5 2:1 3:7 1:3"]),
    79: ("1:1 1:11 1:13 1:9 1:4 2:2 2:13 2:12 2:10 3:4 3:13 4:12 4:5 4:4 4:9 4:6",
         ["3:3 1:7 3:9 3:6 4:3 3:5", "3:10 1:8 2:1 3:12 4:13 4:8", "2:9 2:3 3:11 1:6 4:2 1:3",
          "2:5 4:1 1:10 2:6 2:11 2:8", "2:7 3:7 3:1 1:5 1:12 3:2", "1:2 4:10 2:4 4:11 4:7 3:8"]),
    4294967295: ("1:5 1:8 1:2 1:1 1:12 2:10 2:11 2:9 2:8 2:13 3:1 3:5 3:11 3:3 4:3 4:11",
                 ["1:13 2:12 2:7 1:3 2:2 4:2", "3:8 3:2 4:4 4:12 4:5 3:12", "3:4 4:7 2:3 1:9 1:10 2:1",
                  "3:13 1:6 1:4 1:7 4:8 4:1", "3:6 4:13 3:9 3:7 3:10 2:5", "2:6 4:6 1:11 2:4 4:9 4:10"]),
}
STACKS = [(2, 2), (2, 3), (2, 4), (3, 2), (3, 3), (3, 4)]


def table_of(lines):
    """The number, the reserve and the six stacks of the last dump."""
    number = [line for line in lines if line.startswith("deal-number ")][-1].split()[1]
    reserve = [line for line in lines if line.startswith("reserve ")][-1].split(" ", 2)[2]
    stacks = []
    for col, row in STACKS:
        pile = [line for line in lines if line.startswith("pile %d %d " % (col, row))][-1]
        stacks.append(pile.split(" cards ")[1])
    return number, reserve, stacks


def fixed_tables(binaries):
    _, trace = binaries
    problems = []
    with tempfile.TemporaryDirectory(prefix="corvale-numbers-") as folder:
        for number, (reserve, stacks) in FIXED.items():
            for how in ("seed %d\ndeal\ndump\n", "deal-number %d\ndeal\ndump\n", "deal\ndeal-number %d\ndeal\ndump\n"):
                script = how % number
                got = table_of(run_trace(trace, script, folder))
                if got != (str(number), reserve, stacks):
                    problems.append("%r gave %r" % (script, got))
    return problems


def solver_seeds_are_deal_numbers(binaries):
    solve, trace = binaries
    problems = []
    with tempfile.TemporaryDirectory(prefix="corvale-numbers-") as folder:
        for number in (1, 4294967295):
            script = subprocess.run([solve, "--script", str(number)], capture_output=True, text=True,
                                    timeout=600, check=True).stdout
            first = "seed %d\ndeal\n" % number
            if first not in script:
                problems.append("corvale-solve's script for %d does not start with its seed" % number)
                continue
            # The same clicks on the deal by its number, after a game that
            # came before it (the generator's state is no part of the deal).
            played = script.replace(first, "seed 5\ndeal\ndeal-number %d\ndeal\n" % number, 1)
            messages = [line for line in run_trace(trace, played, folder) if line.startswith("message ")]
            if not messages or not messages[-1].startswith('message "Good job!'):
                problems.append("deal %d played by the solver's line: %r" % (number, messages[-1:]))
        out = subprocess.run([solve, "79"], capture_output=True, text=True, timeout=600, check=True).stdout
        if not out.startswith("79 unwinnable"):
            problems.append("corvale-solve 79: %r" % out)
        said = run_trace(trace, "verdict on\ndeal-number 79\ndeal\ndump\n", folder)
        words = [line for line in said if line.startswith("status-message ")]
        if words[-1:] != ['status-message "This deal cannot be won"']:
            problems.append("deal 79 from its start: %r" % words[-1:])
    return problems


def a_kept_game_keeps_its_number(binaries):
    _, trace = binaries
    problems = []
    with tempfile.TemporaryDirectory(prefix="corvale-numbers-") as folder:
        run_trace(trace, "deal-number 4294967295\ndeal\nclick 209 120\nclose-keep\n", folder)
        number, reserve, _ = table_of(run_trace(trace, "resume\ndump\n", folder))
        if (number, reserve) != ("4294967295", FIXED[4294967295][0]):
            problems.append("resumed deal 4294967295 as %s with reserve %s" % (number, reserve))
    with tempfile.TemporaryDirectory(prefix="corvale-numbers-") as folder:
        # A deck dealt by its values is no numbered deal, kept or not.
        values = " ".join(["0"] * 51)
        run_trace(trace, "random %s\ndeal\nclick 209 120\nclose-keep\n" % values, folder)
        for script in ("random %s\ndeal\ndump\n" % values, "resume\ndump\n"):
            number = table_of(run_trace(trace, script, folder))[0]
            if number != "none":
                problems.append("%r: deal-number %s" % (script.split("\n")[0][:20], number))
    return problems


if __name__ == "__main__":
    sys.exit(run_checks([fixed_tables, solver_seeds_are_deal_numbers, a_kept_game_keeps_its_number],
                        (os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]))))
