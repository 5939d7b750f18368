#!/usr/bin/env python3
"""The solver's verdicts do not change: every deal of a range of seeds is
decided, and the unwinnable ones are exactly those listed in
unwinnable_seeds.txt beside this script (the verdicts of the solver that
first surveyed seeds 0 to 199999).

    solver_verdicts.py SOLVE-BINARY FIRST-LAST
"""

import os
import subprocess
import sys
import time


def main():
    solve, seeds = os.path.abspath(sys.argv[1]), sys.argv[2]
    first, last = (int(s) for s in seeds.split("-"))
    listed = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unwinnable_seeds.txt")
    with open(listed) as f:
        expected = {int(line) for line in f if line.strip() and not line.startswith("#")}
    expected = {s for s in expected if first <= s <= last}
    start = time.monotonic()
    out = subprocess.run([solve, "--seeds", seeds], capture_output=True, text=True, check=True).stdout
    elapsed = time.monotonic() - start
    decided, unwinnable = 0, set()
    for line in out.splitlines():
        seed, verdict = line.split()[:2]
        decided += 1
        if verdict == "unwinnable":
            unwinnable.add(int(seed))
    print("%d deals in %.1f s on %d cores: %d unwinnable" % (decided, elapsed, os.cpu_count(), len(unwinnable)))
    problems = []
    if decided != last - first + 1:
        problems.append("%d deals decided of %d" % (decided, last - first + 1))
    for seed in sorted(unwinnable - expected)[:20]:
        problems.append("seed %d is now unwinnable" % seed)
    for seed in sorted(expected - unwinnable)[:20]:
        problems.append("seed %d is now winnable" % seed)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
