#!/usr/bin/env python3
"""A flood of saves: 64 copies of corvale-trace, three games each, every
flush of theirs taking 3 s (a disk under heavy load), all closing. Prints
how long it took until the last copy had saved and closed, and whether any
entry was lost or stored twice (the scenario test's check).

    flood.py TRACE-BINARY [--delay MS] [--copies N] [--games N]
"""

import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scenarios"))
import concurrent_saves  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--delay", type=int, default=3000, help="milliseconds every flush takes")
    parser.add_argument("--copies", type=int, default=64)
    parser.add_argument("--games", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="corvale-flood-") as folder:
        started = time.monotonic()
        problems = concurrent_saves.many_copies([os.path.abspath(args.binary)], folder, args.copies, args.games,
                                                args.delay)
        took = time.monotonic() - started
    print("%d copies x %d games, every flush %d ms: the last save %.1f s after the start; %s" %
          (args.copies, args.games, args.delay, took, "nothing lost, nothing doubled" if not problems else "FAILED"))
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
