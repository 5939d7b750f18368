#!/usr/bin/env python3
"""How long a copy takes to end when the disk never finishes a flush
(corvale-trace's fsync-delay of ten minutes): after SIGTERM while it waits
for its saves, and after Quit Now in the close's waiting window. Prints
the median and the worst of the runs for each.

    quit_time.py TRACE-BINARY [--runs N] [--delay MS]
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scenarios"))
from concurrent_saves import start, wait_for  # noqa: E402
from kept_on_disk import games_script  # noqa: E402


def one(binary, how, delay):
    with tempfile.TemporaryDirectory(prefix="corvale-quit-") as folder:
        if how == "SIGTERM":
            copy = start([binary], games_script(3, [1], before_close=["fsync-delay %d" % delay, "key f", "deal"]), folder)
            wait_for(lambda: copy.out.count(b"message ") >= 2, "the second game's end")
            began = time.monotonic()
            copy.process.send_signal(signal.SIGTERM)
        else:
            copy = start([binary], games_script(3, [1], before_close=["quit-waiting", "fsync-delay %d" % delay, "close"]),
                         folder)
            wait_for(lambda: copy.printed("waiting "), "the waiting window")
            began = time.monotonic()
        try:
            copy.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            copy.process.kill()
            copy.process.wait()
            return None
        return time.monotonic() - began


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--delay", type=int, default=600000, help="milliseconds every flush takes")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    failed = False
    for how in ("SIGTERM", "Quit Now"):
        times = [one(binary, how, args.delay) for _ in range(args.runs)]
        ended = [t for t in times if t is not None]
        if len(ended) < len(times):
            failed = True
        print("%-8s with every flush taking %d s: median %.2f s, worst %.2f s to the copy's end (%d of %d ended)" %
              (how, args.delay // 1000, statistics.median(ended) if ended else float("nan"),
               max(ended) if ended else float("nan"), len(ended), len(times)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
