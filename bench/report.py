#!/usr/bin/env python3
"""Runs the drawing benchmarks and prints the ratios the targets speak of.

    report.py TABLE-BENCH [--repetitions 15]

Each benchmark is repeated, the repetitions interleaved at random with those
of the others (so a slow moment of the machine falls on all of them), and
the median is taken.
"""

import argparse
import json
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--json", help="write the medians here")
    args = parser.parse_args()
    out = subprocess.run(
        [args.bench, "--benchmark_format=json", "--benchmark_repetitions=%d" % args.repetitions,
         "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.05",
         "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True).stdout
    median = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            median[b["run_name"]] = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]]

    def t(name):
        return median[name] / 1000.0  # microseconds

    ok = True
    print("%-36s %10s %10s %8s  %s" % ("", "time (us)", "floor (us)", "ratio", "target"))
    for size in ("640/480", "1920/1080", "3840/2160"):
        ratio = t("BM_FullRedraw/" + size) / t("BM_Fill/" + size)
        ok &= ratio <= 1.5
        print("%-36s %10.1f %10.1f %8.2f  <= 1.5" % ("full redraw " + size.replace("/", "x"),
                                                      t("BM_FullRedraw/" + size), t("BM_Fill/" + size), ratio))
    for name, label in (("BM_MoveReserveCard", "move: reserve card to build pile"), ("BM_MoveRun", "move: run of twelve")):
        full = t("BM_FullRedraw/1920/1080")
        ratio = t(name + "/1920/1080") / full
        ok &= ratio < 0.05
        print("%-36s %10.1f %10.1f %7.1f%%  < 5%% of a full redraw" % (label + " 1920x1080", t(name + "/1920/1080"), full, 100 * ratio))
    paint_full, paint_drag = t("BM_PaintWholeArea/1920/1080"), t("BM_PaintDragMove/1920/1080")
    print("%-36s %10.1f %10.1f %7.1f%%  of painting the whole area" % ("drag rectangle move, paint 1920x1080", paint_drag, paint_full, 100 * paint_drag / paint_full))
    for name, label in (("BM_Deal", "deal"), ("BM_HitTest", "hit test"), ("BM_GetBitmap", "compose a face")):
        print("%-36s %10.3f" % (label, t(name)))
    if args.json:
        json.dump(median, open(args.json, "w"), indent=2)
    print("drawing targets: " + ("all held" if ok else "NOT all held"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
