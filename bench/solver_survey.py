#!/usr/bin/env python3
"""The solver over a range of seeds: how many deals can be won, how long a
deal takes, and the distribution of solve times as a picture.

    solver_survey.py SOLVE-BINARY [--seeds 0-199999] [--png docs/solve-times.png] [--lines FILE]
                     [--from-lines FILE]

Every deal of the range is decided (corvale-solve on all cores). Reported,
for each half of the range and for the whole: the share of winnable deals
with its 95% confidence interval, the median, 99th percentile and worst
solve time (thread CPU time) and states a deal, and whether the two halves
agree within the 95% interval of their difference. The peak memory of a
single deal is measured by solving the deal with the most states alone in
a process of its own. The histogram (log-scale bins of solve time,
winnable and unwinnable apart) is drawn with ImageMagick.
"""

import argparse
import math
import os
import subprocess
import sys

TARGETS = {"median ms": 0.1, "p99 ms": 50.0, "worst ms": 1000.0, "peak MB": 64.0}


def parse(lines):
    deals = []
    for line in lines:
        words = line.split()
        if len(words) != 8:
            continue
        deals.append({"seed": int(words[0]), "winnable": words[1] == "winnable", "states": int(words[3]),
                      "ms": float(words[5]), "moves": int(words[7])})
    return deals


def quantile(values, q):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


def share(deals):
    n = len(deals)
    p = sum(d["winnable"] for d in deals) / n
    half = 1.96 * math.sqrt(p * (1 - p) / n)
    return p, half, n


def summary(name, deals):
    p, half, n = share(deals)
    ms = [d["ms"] for d in deals]
    states = [d["states"] for d in deals]
    print("%-6s %7d deals  winnable %.3f%% +- %.3f%%  time median %.3f ms, p99 %.1f ms, worst %.1f ms  "
          "states median %d, p99 %d, worst %d" % (name, n, 100 * p, 100 * half, quantile(ms, 0.5), quantile(ms, 0.99),
                                                  max(ms), quantile(states, 0.5), quantile(states, 0.99), max(states)))
    return {"median ms": quantile(ms, 0.5), "p99 ms": quantile(ms, 0.99), "worst ms": max(ms)}


def peak_memory_mb(solve, seed):
    """The peak resident memory of a process that solves this one deal alone
    (measured by a fresh interpreter, whose only child it is)."""
    probe = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], capture_output=True, check=True); "
             "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", probe, solve, str(seed)], capture_output=True, text=True, check=True)
    return int(out.stdout) / 1024.0


def draw(deals, path):
    """A log-scale histogram of solve times, winnable above unwinnable."""
    low = -2  # 10 us, up to the decade above the slowest deal
    high = max(1, math.ceil(math.log10(max(d["ms"] for d in deals))))
    per_decade = 5
    bins = (high - low) * per_decade
    counts = {True: [0] * bins, False: [0] * bins}
    for d in deals:
        x = math.log10(max(d["ms"], 10 ** low))
        b = min(bins - 1, max(0, int((x - low) * per_decade)))
        counts[d["winnable"]][b] += 1
    width, height, left, bottom, top = 900, 520, 80, 60, 50
    plot_h = (height - bottom - top) // 2 - 20
    scale = max(1, max(max(c) for c in counts.values()))
    top_of = lambda k: math.log10(1 + k) / math.log10(1 + scale)
    bar_w = (width - left - 30) / bins
    mvg = ["viewbox 0 0 %d %d" % (width, height), "fill white rectangle 0 0 %d %d" % (width, height),
           "font-size 16", "fill black",
           "text %d 28 'Solve time per deal, %d deals (thread CPU time; bar heights on a log scale)'" % (left, len(deals))]
    for row, (winnable, colour) in enumerate(((True, "#2e7d32"), (False, "#c62828"))):
        base = top + (row + 1) * (plot_h + 20)
        label = "winnable" if winnable else "unwinnable"
        mvg.append("fill %s text %d %d '%s: %d'" % (colour, left + 10, base - plot_h + 14, label,
                                                    sum(counts[winnable])))
        mvg.append("fill %s" % colour)
        for b, k in enumerate(counts[winnable]):
            if k:
                h = max(1, int(top_of(k) * (plot_h - 20)))
                x0 = left + b * bar_w
                mvg.append("rectangle %.1f %d %.1f %d" % (x0 + 1, base - h, x0 + bar_w - 1, base))
        mvg.append("stroke black line %d %d %d %d stroke none" % (left, base, width - 30, base))
    axis = top + 2 * (plot_h + 20)
    mvg.append("fill black font-size 14")
    for decade in range(low, high + 1):
        x = left + (decade - low) * per_decade * bar_w
        text = {-2: "10 us", -1: "100 us", 0: "1 ms", 1: "10 ms", 2: "100 ms", 3: "1 s", 4: "10 s", 5: "100 s",
                6: "1000 s"}.get(decade, "1e%d ms" % decade)
        mvg.append("stroke black line %.1f %d %.1f %d stroke none" % (x, axis, x, axis + 6))
        mvg.append("text %.1f %d '%s'" % (x - 14, axis + 24, text))
    font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    argv = ["convert", "-size", "%dx%d" % (width, height), "xc:white"]
    if os.path.exists(font):
        argv += ["-font", font]
    argv += ["-draw", " ".join(mvg), path]
    subprocess.run(argv, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("solve")
    parser.add_argument("--seeds", default="0-199999")
    parser.add_argument("--png", default=None)
    parser.add_argument("--lines", default=None, help="keep corvale-solve's lines in this file")
    parser.add_argument("--from-lines", default=None, help="report on the lines of an earlier run instead")
    args = parser.parse_args()
    solve = os.path.abspath(args.solve)
    first, last = (int(v) for v in args.seeds.split("-"))

    if args.from_lines:
        with open(args.from_lines) as f:
            out = f.read()
    else:
        out = subprocess.run([solve, "--seeds", args.seeds], capture_output=True, text=True, check=True).stdout
    if args.lines:
        with open(args.lines, "w") as f:
            f.write(out)
    deals = parse(out.splitlines())
    if len(deals) != last - first + 1:
        print("only %d of %d deals decided" % (len(deals), last - first + 1))
        return 1
    middle = first + (last - first + 1) // 2
    halves = [d for d in deals if d["seed"] < middle], [d for d in deals if d["seed"] >= middle]
    print("corvale-solve over seeds %s, %d cores: every deal decided exactly" % (args.seeds, os.cpu_count()))
    summary("first", halves[0])
    summary("second", halves[1])
    figures = summary("all", deals)

    (p1, _, n1), (p2, _, n2) = share(halves[0]), share(halves[1])
    interval = 1.96 * math.sqrt(p1 * (1 - p1) / n1 + p2 * (1 - p2) / n2)
    print("halves differ by %.3f%%, 95%% interval of the difference %.3f%%: %s" % (
        100 * abs(p1 - p2), 100 * interval, "agree" if abs(p1 - p2) < interval else "DISAGREE"))
    worst = max(deals, key=lambda d: d["states"])
    figures["peak MB"] = peak_memory_mb(solve, worst["seed"])
    print("peak memory of the deal with the most states (seed %d, %d states): %.1f MB" % (
        worst["seed"], worst["states"], figures["peak MB"]))
    for name, target in TARGETS.items():
        print("  %-10s %10.3f  target < %g: %s" % (name, figures[name], target,
                                                    "held" if figures[name] < target else "NOT HELD"))
    if args.png:
        draw(deals, args.png)
        print("histogram: %s" % args.png)
    return 0


if __name__ == "__main__":
    sys.exit(main())
