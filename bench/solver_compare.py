#!/usr/bin/env python3
"""Two builds of the solver side by side over one range of seeds.

    solver_compare.py BASELINE-SOLVE NEW-SOLVE [--seeds 0-30031] [--rounds 3]

Each build decides every deal of the range, in turns (baseline, new,
baseline, ...), on one thread each so that they meet the same machine; a
deal's time is its least over the rounds (the noise of a shared machine
only ever adds). Reported for each: the median, 99th percentile and worst
time, and the peak memory of the deal with the most states, solved alone
in a process of its own. The two must agree on every deal.
"""

import argparse
import subprocess
import sys


def run(binary, seeds):
    out = subprocess.run([binary, "--seeds", seeds, "--threads", "1"], capture_output=True, text=True).stdout
    deals = {}
    for line in out.splitlines():
        w = line.split()
        if len(w) == 8:
            deals[int(w[0])] = (w[1], int(w[3]), float(w[5]))
    return deals


def peak_kb(binary, seed):
    """The peak resident memory of one solve, as GNU time measures it (the
    rusage of a child forked from this interpreter would count its pages)."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M", binary, str(seed)], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True).stderr
    return int(out.split()[-1])


def quantile(ordered, q):
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("baseline")
    parser.add_argument("new")
    parser.add_argument("--seeds", default="0-30031")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    best = {args.baseline: {}, args.new: {}}
    answers = {}
    for _ in range(args.rounds):
        for binary in (args.baseline, args.new):
            for seed, (verdict, states, ms) in run(binary, args.seeds).items():
                answers.setdefault(binary, {})[seed] = verdict
                best[binary][seed] = min(ms, best[binary].get(seed, ms))
                if binary == args.baseline:
                    best.setdefault("states", {})[seed] = states
    disagree = [s for s in answers[args.baseline] if answers[args.baseline][s] != answers[args.new].get(s)]
    hardest = max(best["states"], key=best["states"].get)
    rows = {}
    for name, binary in (("baseline", args.baseline), ("new", args.new)):
        ms = sorted(best[binary].values())
        rows[name] = (quantile(ms, 0.5), quantile(ms, 0.99), ms[-1], peak_kb(binary, hardest) / 1024)
        print("%-8s %d deals: median %.4f ms, 99th percentile %.3f ms, worst %.1f ms, peak %.1f MB (seed %d)"
              % ((name, len(ms)) + rows[name][:3] + (rows[name][3], hardest)))
    b, n = rows["baseline"], rows["new"]
    print("new / baseline: median %.2f, 99th percentile %.2f, worst %.2f, peak memory %.2f"
          % (n[0] / b[0], n[1] / b[1], n[2] / b[2], n[3] / b[3]))
    if disagree:
        print("the builds disagree on %d deals, the first %d" % (len(disagree), disagree[0]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
