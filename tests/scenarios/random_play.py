#!/usr/bin/env python3
"""Long random play through corvale-trace, checking the table after each dump.

    random_play.py TRACE-BINARY [--seeds 1 2 3] [--events 3000] [--keep DIR]

For each seed a script of random events is made (clicks aimed at places and
off them, pointer movements, keys, deals with names typed or cancelled,
resizes to odd and tiny sizes, card-back choices of good and bad pictures,
the High Scores dialog) and run in a fresh folder. After every dump:

  - every card is accounted for: the stacks, the reserve and the runs on the
    places hold each card at most once, and the cards missing are whole
    suits (runs completed from Ace to King);
  - each place keeps the invariants of its kind;
  - the score is never below 0 between events.

The run ends with a close, and corvale.dat must then read back as a whole
table equal to the last one dumped. With --closes, closes come at random
too, against a score file that cannot be written: each is refused and play
goes on.
"""

import argparse
import os
import random
import struct
import sys
import tempfile

from run_scenario import bitmap

from checks import dumps, run_trace, run_trace_alone


def place_point(rng, width, col, row):
    w = width // 5
    x = col * w - 72 + rng.randint(0, 69)
    y = row * 85 - 80 + rng.randint(0, 79)
    return x, y


def make_script(seed, events, closes=False):
    rng = random.Random(seed)
    width = 640
    lines = ["seed %d" % seed, "deal"]
    for i in range(events):
        r = rng.random()
        if r < 0.45:
            if rng.random() < 0.2:
                i = rng.randint(1, 16)
                x, y = width - 65 + rng.randint(1, 55), (i - 1) * 18 + 2 + rng.randint(0, 17)
            else:
                x, y = place_point(rng, width, rng.randint(1, 4), rng.randint(1, 4))
            lines.append("click %d %d" % (x, y))
        elif r < 0.55:
            lines.append("click %d %d" % (rng.randint(-50, width + 50), rng.randint(-50, 500)))
        elif r < 0.72:
            lines.append("move %d %d" % (rng.randint(-80, width + 80), rng.randint(-80, 560)))
        elif r < 0.76:
            lines.append("key f")
        elif r < 0.78:
            lines.append("key " + rng.choice("Fgx 1"))
        elif r < 0.82:
            lines.append(rng.choice(["answer p%d" % rng.randint(0, 99), "answer", "cancel", "answer " + "z" * 300]))
            lines.append("deal")
        elif r < 0.83:
            width = rng.choice([rng.randint(200, 1600), rng.randint(1, 120), 365, 364])
            lines.append("size %d %d" % (width, rng.randint(1, 900)))
        elif r < 0.84:
            lines.append("back " + rng.choice(["good.bmp", "bad.bmp", "missing.bmp", "notes.txt", ""]))
        elif r < 0.85:
            lines.append("highscores")
        elif closes and r < 0.86:
            lines.append("close")
        if rng.random() < 0.25:
            lines.append("dump")
    lines += ["dump", "close"]
    return "\n".join(lines) + "\n"


class Failure(Exception):
    pass


def card(text):
    s, r = text.split(":")
    return int(s), int(r)


def check_dump(block, number):
    fields = {}
    piles = {}
    entries = []
    for line in block:
        words = line.split(" ")
        if words[0] == "pile":
            col, row = int(words[1]), int(words[2])
            flags = words[3]
            piles[(col, row)] = {
                "empty": flags[0] == "1", "faceup": flags[1] == "1", "outline": flags[2] == "1",
                "stack": flags[3] == "1", "top": card(words[5]), "base": card(words[7]),
                "index": int(words[9]), "cards": [card(c) for c in words[11:]]}
        elif words[0] == "entry":
            name = line.split(" ", 3)[3]
            entries.append((int(words[2]), name))
        elif words[0] in ("score", "reserve", "label", "hand", "drag", "panel"):
            fields[words[0]] = line[len(words[0]) + 1:]

    def fail(message):
        raise Failure("dump %d: %s" % (number, message))

    if int(fields["score"]) < 0:
        fail("score below 0: " + fields["score"])
    if len(piles) != 16 or len(entries) != 10:
        fail("incomplete dump")
    if fields["label"] == '"Deal to begin."':
        return entries

    reserve = fields["reserve"].split(" ")
    held = [card(c) for c in reserve[1:]]
    if len(held) != int(reserve[0]) or not 0 <= len(held) <= 16:
        fail("reserve count")
    for (col, row), p in piles.items():
        where = "(%d,%d)" % (col, row)
        if col in (2, 3) and row == 1:
            if not p["empty"] or p["outline"]:
                fail(where + " no place drawn")
            continue
        if not p["outline"]:
            fail(where + " lost its outline")
        if col in (2, 3):
            if not p["stack"] or p["empty"] != (p["index"] == 7) or not 1 <= p["index"] <= 7:
                fail(where + " stack flags %s" % p)
            if not p["empty"]:
                if len(p["cards"]) != 7 - p["index"]:
                    fail(where + " stack cards")
                held += p["cards"]
            continue
        if p["stack"]:
            fail(where + " marked as a stack")
        if p["empty"]:
            continue
        (bs, br), (ts, tr) = p["base"], p["top"]
        if bs != ts or tr < br or not (1 <= br <= 13 and 1 <= tr <= 13):
            fail(where + " holds no run: %s" % p)
        if row == 1 and br < 11:
            fail(where + " court cell based below a Jack")
        if row > 1 and br == 1 and tr == 13:
            fail(where + " kept a complete run")
        held += [(bs, r) for r in range(br, tr + 1)]

    if len(set(held)) != len(held):
        dupes = sorted(c for c in set(held) if held.count(c) > 1)
        fail("cards held twice: %s" % dupes)
    for suit in range(1, 5):
        missing = 13 - sum(1 for s, _ in held if s == suit)
        if missing not in (0, 13):
            fail("suit %d has %d cards missing, not a whole completed run" % (suit, missing))
    return entries


def run(binary, seed, events, keep, closes):
    script = make_script(seed, events, closes)
    with tempfile.TemporaryDirectory(prefix="corvale-random-") as folder:
        if closes:
            # A folder where the score file should be: every close fails with
            # "File access denied", from the second on the player is asked
            # whether to quit anyway (and says no), and play goes on.
            os.mkdir(os.path.join(folder, "corvale.dat"))
        open(os.path.join(folder, "good.bmp"), "wb").write(bitmap(7, 9, 0x3366CC))
        open(os.path.join(folder, "bad.bmp"), "wb").write(b"BM" + b"\x01" * 60)
        open(os.path.join(folder, "notes.txt"), "wb").write(b"text")
        if keep:
            open(os.path.join(keep, "random-%d.trace" % seed), "w").write(script)
        try:
            lines = run_trace(binary, script, folder)
        except AssertionError as failure:
            raise Failure(str(failure))
        number, entries = 0, None
        for block in dumps(lines):
            number += 1
            entries = check_dump(block, number)
        if closes:
            if not os.path.isdir(os.path.join(folder, "corvale.dat")):
                raise Failure("the folder named corvale.dat was replaced")
            if not any('"File access denied."' in line for line in lines):
                raise Failure("no close was refused")
            return number
        data = open(os.path.join(folder, "corvale.dat"), "rb").read()
        if len(data) != 2580:
            raise Failure("corvale.dat holds %d bytes" % len(data))
        for k, (score, quoted) in enumerate(entries):
            record = data[258 * k:258 * (k + 1)]
            name = record[1:1 + record[0]].decode("cp1252", "replace")
            saved = (struct.unpack("<h", record[256:258])[0], '"%s"' % name.replace("\\", "\\\\").replace('"', '\\"'))
            if saved != (score, quoted):
                raise Failure("entry %d saved as %s, dumped as %s" % (k + 1, saved, (score, quoted)))
        return number


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--events", type=int, default=3000)
    parser.add_argument("--keep", help="write the scripts into this folder")
    parser.add_argument("--closes", action="store_true",
                        help="also close the window now and then, with a score file that cannot be written")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    failed = False
    for seed in args.seeds:
        try:
            dumps = run(binary, seed, args.events, args.keep, args.closes)
            print("seed %d: %d events, %d dumps checked" % (seed, args.events, dumps))
        except Failure as failure:
            print("seed %d: %s" % (seed, failure))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
