#!/usr/bin/env python3
"""Runs each libFuzzer target for a bounded time from its seed corpus.

    fuzz.py BUILD-DIR [--seconds 60] [--testdata DIR]

Seeds: small data files made here (whole, short, long and empty score
files; card-back records; statistics records), games kept by corvale-trace
after random play, and the BMP conformance suite for the picture loader. What a run finds (crash-*, leak-*, timeout-*) is kept in
BUILD-DIR/fuzz-findings and the script fails.
"""

import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile


TARGETS = ("scores_file", "back_file", "picture", "game_file", "statistics_file")


def record(name, score):
    data = name.encode("cp1252")
    return bytes([len(data)]) + data + bytes(255 - len(data)) + struct.pack("<h", score)


def score_seeds(folder):
    whole = b"".join(record("Knock Me Off!", 0) for _ in range(10))
    named = b"".join(record("p%d" % k, 100 - k) for k in range(10))
    seeds = {"defaults": whole, "named": named, "short": named[:1000], "empty": b"",
             "long": named + b"trailing", "one": named[:258], "damaged": bytes([255]) + named[1:]}
    for name, data in seeds.items():
        open(os.path.join(folder, name), "wb").write(data)


def back_seeds(folder):
    for name, path in {"path": b"/home/player/back.bmp", "empty": b"", "long": b"x" * 255}.items():
        open(os.path.join(folder, name), "wb").write(bytes([len(path)]) + path + bytes(255 - len(path)))
    open(os.path.join(folder, "short"), "wb").write(b"\x05short")


def statistics_seeds(folder):
    def end(kind, score, identity, time):
        return struct.pack("<B3xiQq", kind, score, identity, time)
    ends = [end(1, 240, 11, 1766620000), end(2, -30, 12, 1766620100), end(3, 0, 13, 1766620200),
            end(2, 55, 14, 1766620300)]
    seeds = {"record": b"CRVSTAT1" + b"".join(ends), "empty": b"CRVSTAT1", "cut": b"CRVSTAT1" + ends[0][:17],
             "foreign": b"not a record", "reset-last": b"CRVSTAT1" + ends[0] + ends[2]}
    for name, data in seeds.items():
        open(os.path.join(folder, name), "wb").write(data)


def game_seeds(folder, build):
    """Games as the close keeps them: dealt, played at random for a while
    (some steps undone), and kept."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scenarios"))
    from undo_play import play
    trace = os.path.join(build, "corvale-trace")
    for seed, events, undo in ((1, 0, 0), (2, 40, 0), (3, 200, 5), (4, 600, 30)):
        script = ["seed %d" % seed, "deal"] + play(seed, events) + ["undo"] * undo + ["close-keep"]
        with tempfile.TemporaryDirectory(prefix="corvale-fuzz-seed-") as work:
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=work, XDG_RUNTIME_DIR=work)
            subprocess.run([trace], input="\n".join(script).encode() + b"\n", cwd=work, env=env, check=True,
                           capture_output=True, timeout=600)
            shutil.copy(os.path.join(work, "corvale.game.1"), os.path.join(folder, "game-%d" % seed))


def find_testdata(source):
    """The shared test files beside the checkout, or, for a clone made from a
    local checkout, beside the checkout it came from (as the test build
    finds them)."""
    beside = os.path.join(source, "..", "shared", "testdata")
    if os.path.isdir(os.path.join(beside, "bmpsuite")):
        return beside
    origin = subprocess.run(["git", "-C", source, "remote", "get-url", "origin"],
                            capture_output=True, text=True).stdout.strip()
    if origin and os.path.isdir(origin):
        return os.path.join(origin, "..", "shared", "testdata")
    return beside


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--testdata", default=os.environ.get("CORVALE_TESTDATA"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    here = os.path.dirname(os.path.abspath(__file__))
    testdata = args.testdata or find_testdata(os.path.dirname(here))
    bmpsuite = os.path.join(testdata, "bmpsuite")
    findings = os.path.join(build, "fuzz-findings")
    failed = False
    with tempfile.TemporaryDirectory(prefix="corvale-fuzz-") as work:
        seeds = {name: os.path.join(work, "seeds-" + name) for name in TARGETS}
        for folder in seeds.values():
            os.makedirs(folder)
        score_seeds(seeds["scores_file"])
        back_seeds(seeds["back_file"])
        statistics_seeds(seeds["statistics_file"])
        game_seeds(seeds["game_file"], build)
        picture_seeds = [seeds["picture"]]
        if os.path.isdir(bmpsuite):
            picture_seeds += [os.path.join(bmpsuite, d) for d in ("g", "q", "b", "x")]
        else:
            print("no BMP suite at %s: the picture fuzzer starts from nothing" % bmpsuite)
        for name in TARGETS:
            corpus = os.path.join(work, "corpus-" + name)
            os.makedirs(corpus)
            extra = picture_seeds if name == "picture" else [seeds[name]]
            argv = [os.path.join(build, "tests", "fuzz", "fuzz_" + name), "-max_total_time=%d" % args.seconds,
                    "-timeout=20", "-rss_limit_mb=2560", "-print_final_stats=1", corpus] + extra
            result = subprocess.run(argv, cwd=work, capture_output=True, text=True)
            stats = [line for line in result.stderr.splitlines() if line.startswith("stat::number_of_executed_units")]
            print("%-16s %s, exit %d" % (name, stats[0].split(":")[-1].strip() + " runs" if stats else "?", result.returncode))
            found = glob.glob(os.path.join(work, "crash-*")) + glob.glob(os.path.join(work, "leak-*")) + \
                glob.glob(os.path.join(work, "timeout-*")) + glob.glob(os.path.join(work, "oom-*"))
            if result.returncode != 0 or found:
                failed = True
                os.makedirs(findings, exist_ok=True)
                for f in found:
                    shutil.copy(f, findings)
                print(result.stderr[-4000:])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
