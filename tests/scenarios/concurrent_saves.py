#!/usr/bin/env python3
"""Many copies of the game save into one folder at once, and no entry that
one of them stored is lost, through corvale-trace copies running together:

  - sixteen copies of five games each, every flush of theirs made slow;
  - a copy held inside its save (after it took the lock and read the table)
    for longer than the others wait for the lock, while another saves;
  - sixteen copies as an unprivileged user in a folder that user may write
    but not list (mode 0333).

    concurrent_saves.py TRACE-BINARY

Every copy scores by the key "f" (80 a press), so each game's score is
chosen: the scores are the numbers 1 to 80 times 80 in a fixed shuffled
order, so that the ten best come from every copy and every round. Once all
copies have closed, corvale.dat must hold exactly those ten, best first.
The name boxes are left unanswered (every name is "joe": a game whose score
no longer qualifies shows no box, so a queued answer would go to the next
one); the distinct scores tell the entries apart.
"""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading

NOBODY = 65534
COPIES = 16
GAMES = 5


def entries(folder):
    data = open(os.path.join(folder, "corvale.dat"), "rb").read()
    assert len(data) == 2580, "corvale.dat holds %d bytes" % len(data)
    out = []
    for k in range(10):
        record = data[258 * k:258 * (k + 1)]
        out.append((record[1:1 + record[0]].decode("cp1252"), struct.unpack("<h", record[256:258])[0]))
    return out


def script(seed, games, fsync_delay=0, hold=None, close=True):
    """A copy's script: `games` is a list of presses of "f"."""
    lines = ["seed %d" % seed]
    if fsync_delay:
        lines.append("fsync-delay %d" % fsync_delay)
    lines.append("deal")
    for presses in games:
        lines += ["key f"] * presses
        if hold:
            lines.append("hold-in-save " + hold)
        lines.append("deal")
    if close:
        lines.append("close")
    return "\n".join(lines) + "\n"


def start(argv, text, folder):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder, XDG_RUNTIME_DIR=folder)
    process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               cwd=folder, env=env)
    # Written from a thread of its own: a script longer than the pipe holds
    # must not block the start of the next copy.
    result = {}

    def feed():
        result["out"], result["err"] = process.communicate(text.encode(), timeout=600)

    thread = threading.Thread(target=feed)
    thread.start()
    return process, thread, result


def finish(copies):
    problems = []
    for process, thread, result in copies:
        thread.join()
        if process.returncode != 0 or b"error" in result["out"]:
            problems.append("a copy ended with %d: %s %s" % (process.returncode, result["out"][-500:],
                                                            result["err"][-500:]))
    return problems


def many_copies(argv, folder, fsync_delay):
    """Sixteen copies of five games each, at once. Returns what went wrong."""
    scores = list(range(1, COPIES * GAMES + 1))
    random.Random(7).shuffle(scores)
    games = {}
    for copy in range(COPIES):
        games[copy] = scores[copy * GAMES:(copy + 1) * GAMES]
    copies = [start(argv, script(copy, games[copy], fsync_delay), folder) for copy in range(COPIES)]
    problems = finish(copies)
    expected = [("joe", 80 * p) for p in sorted(scores)[-10:][::-1]]
    got = entries(folder)
    if got != expected:
        lost = [e for e in expected if e not in got]
        problems.append("the stored table lost %d of the ten best: %s\n  stored %s" % (len(lost), lost, got))
    return problems


def test_a_slow_disk(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-saves-") as folder:
        problems = many_copies([binary], folder, fsync_delay=100)
        leftovers = [f for f in os.listdir(folder) if f.endswith(".tmp")]
        if leftovers:
            problems.append("temporary files left: %s" % leftovers)
        if not os.path.isfile(os.path.join(folder, ".corvale.lock")):
            problems.append("no lock file")
        return problems


def test_a_copy_held_inside_its_save(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-held-") as folder:
        fifo = os.path.join(folder, "hold")
        os.mkfifo(fifo)
        held = start([binary], script(1, [1], hold=fifo), folder)
        # Opening the writing end returns once the held copy has opened the
        # reading end: it is inside its save, holding the lock.
        with open(fifo, "wb") as release:
            other = start([binary], script(2, [2], close=False), folder)
            problems = finish([other])
            if entries(folder)[0] != ("joe", 160):
                problems.append("the other copy did not save while the first was held: %s" % entries(folder)[:2])
            release.write(b"x")
        problems += finish([held])
        if entries(folder)[:2] != [("joe", 160), ("joe", 80)]:
            problems.append("an entry was lost: %s" % entries(folder)[:3])
        return problems


def test_an_unlistable_folder(binary):
    if os.geteuid() != 0:
        return []  # an ordinary user cannot give the copies another user
    with tempfile.TemporaryDirectory(prefix="corvale-unlistable-") as root:
        os.chmod(root, 0o755)
        home = os.path.join(root, "bin")
        os.mkdir(home)
        program = os.path.join(home, "corvale-trace")
        shutil.copy(binary, program)
        folder = os.path.join(root, "scores")
        os.mkdir(folder)
        os.chown(folder, NOBODY, NOBODY)
        os.chmod(folder, 0o333)  # the player may write and enter it, not list it
        argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", program]
        problems = many_copies(argv, folder, fsync_delay=0)
        if not os.path.isfile(os.path.join(folder, ".corvale.lock")):
            problems.append("no lock file in the unlistable folder")
        return problems


def main():
    binary = os.path.abspath(sys.argv[1])
    failed = False
    for test in (test_a_slow_disk, test_a_copy_held_inside_its_save, test_an_unlistable_folder):
        problems = test(binary)
        print("%s: %s" % (test.__name__, "ok" if not problems else "FAILED"))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
