#!/usr/bin/env python3
"""Start-up of the game against a bare Qt window, under Xvfb.

    startup.py GAME BARE [--runs 20] [--window-manager]

Both programs print the monotonic clock at their first painted frame and
exit; the time is taken from just before each is started. Peak memory is
the maximum resident set size the kernel reports for the finished process.
The two alternate, run after run, in one X server; medians are reported.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Session  # noqa: E402


def run_once(session, binary):
    env = session.env()
    start = time.monotonic_ns()
    process = subprocess.Popen([binary], env=env, cwd=session.folder, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    output = process.stdout.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = status
    if status != 0 or not output.strip():
        raise RuntimeError("%s failed (status %d)" % (binary, status))
    first_frame = int(output.split()[-1])
    return (first_frame - start) / 1e6, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("bare")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--window-manager", action="store_true")
    parser.add_argument("--json", help="write the figures here")
    args = parser.parse_args()
    args.game, args.bare = os.path.abspath(args.game), os.path.abspath(args.bare)
    results = {"game": [], "bare": []}
    with Session(None, window_manager=args.window_manager) as session:
        for name, binary in (("game", args.game), ("bare", args.bare)):
            run_once(session, binary)  # warm the caches once, not counted
        for _ in range(args.runs):
            for name, binary in (("game", args.game), ("bare", args.bare)):
                results[name].append(run_once(session, binary))
    summary = {}
    for name, runs in results.items():
        summary[name] = {"ms": statistics.median(t for t, _ in runs), "mib": statistics.median(m for _, m in runs)}
    summary["ratio_time"] = summary["game"]["ms"] / summary["bare"]["ms"]
    summary["ratio_rss"] = summary["game"]["mib"] / summary["bare"]["mib"]
    print("start-up to first frame  game %6.1f ms  bare %6.1f ms  ratio %.2f (target 1.25)"
          % (summary["game"]["ms"], summary["bare"]["ms"], summary["ratio_time"]))
    print("peak resident memory     game %6.1f MiB bare %6.1f MiB ratio %.2f (target 1.20)"
          % (summary["game"]["mib"], summary["bare"]["mib"], summary["ratio_rss"]))
    if args.json:
        json.dump(summary, open(args.json, "w"), indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())
