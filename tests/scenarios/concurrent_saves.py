#!/usr/bin/env python3
"""Many copies of the game save into one folder at once, and no entry that
one of them stored is lost or stored twice, whatever stops or fails,
through corvale-trace copies running together:

  - sixteen copies of five games each, every flush of theirs made slow;
  - a copy held just before its rename (holding the save lock) while 4,
    then 8, others save and close;
  - 64 copies of three games each, with flushes slow enough that the
    queue for the lock lasts far longer than a copy would once wait;
  - sixteen copies while ".corvale.lock" is another user's dangling link
    and there is no table yet;
  - a save whose flush of the folder fails after its rename, then another
    game of the same name and score;
  - sixteen copies as an unprivileged user in a folder that user may write
    but not list (mode 0333).

    concurrent_saves.py TRACE-BINARY [--flood-delay MS] [--only NAME]

Every copy scores by the key "f" (80 a press), so each game's score is
chosen: the scores are the numbers 1 to N times 80 in a fixed shuffled
order, so that the ten best come from every copy and every round. Once all
copies have closed (and one more copy has started, to merge whatever a
copy left waiting), corvale.dat must hold exactly those ten, best first:
a lost entry is missing, a doubled one shows twice. The name boxes are
left unanswered (every name is "joe"); the distinct scores tell the entries
apart. No copy may report an error.
"""

import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

import checks

NOBODY = 65534


def entries(folder):
    data = open(os.path.join(folder, "corvale.dat"), "rb").read()
    assert len(data) == 2580, "corvale.dat holds %d bytes" % len(data)
    out = []
    for k in range(10):
        record = data[258 * k:258 * (k + 1)]
        out.append((record[1:1 + record[0]].decode("cp1252"), struct.unpack("<h", record[256:258])[0]))
    return out


def script(seed, games, fsync_delay=0, before_game=None, close=True):
    """A copy's script: `games` is a list of presses of "f"; `before_game`
    (a function of the game's number) gives lines to put before its end."""
    lines = ["seed %d" % seed]
    if fsync_delay:
        lines.append("fsync-delay %d" % fsync_delay)
    lines.append("deal")
    for number, presses in enumerate(games):
        lines += ["key f"] * presses
        if before_game:
            lines += before_game(number)
        lines.append("deal")
    if close:
        lines.append("close")
    return "\n".join(lines) + "\n"


class Copy:
    """A running copy: its script is fed from a thread of its own (a script
    longer than the pipe holds must not block the start of the next copy),
    and what it prints is gathered as it comes."""

    def __init__(self, argv, text, folder):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder, XDG_RUNTIME_DIR=folder)
        self.process = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        cwd=folder, env=env)
        self.out = b""
        self.err = b""
        self.threads = [threading.Thread(target=self._feed, args=(text,)),
                        threading.Thread(target=self._gather, args=("out",)),
                        threading.Thread(target=self._gather, args=("err",))]
        for t in self.threads:
            t.start()

    def _feed(self, text):
        try:
            self.process.stdin.write(text.encode())
            self.process.stdin.close()
        except BrokenPipeError:
            pass

    def _gather(self, which):
        stream = getattr(self.process, "std" + which)
        for line in stream:
            setattr(self, which, getattr(self, which) + line)

    def printed(self, text):
        return text.encode() in self.out

    def join(self):
        self.process.wait(timeout=900)
        for t in self.threads:
            t.join()


def start(argv, text, folder):
    return Copy(argv, text, folder)


def finish(copies):
    problems = []
    for copy in copies:
        copy.join()
        if copy.process.returncode != 0 or b"error" in copy.out:
            problems.append("a copy ended with %d: %s %s" % (copy.process.returncode, copy.out[-500:], copy.err[-500:]))
    return problems


def one_more_start(argv, folder):
    """A copy that starts and closes: it merges what any copy left waiting."""
    return finish([start(argv, "close\n", folder)])


def check_table(folder, scores, problems):
    expected = [("joe", 80 * p) for p in sorted(scores)[-10:][::-1]]
    expected += [("Knock Me Off!", 0)] * (10 - len(expected))
    got = entries(folder)
    if got != expected:
        lost = [e for e in expected if e not in got]
        doubled = sorted({e for e in got if got.count(e) > 1 and e[0] == "joe"})
        problems.append("the stored table lost %s and doubled %s\n  stored %s" % (lost, doubled, got))
    waiting = [f for f in os.listdir(folder) if f.startswith("corvale.wait.")] if os.access(folder, os.R_OK) else []
    if waiting:
        problems.append("entries still waiting after every copy closed: %s" % waiting)


def shuffled_games(copies, games, seed=7):
    scores = list(range(1, copies * games + 1))
    random.Random(seed).shuffle(scores)
    return scores, [scores[c * games:(c + 1) * games] for c in range(copies)]


def many_copies(argv, folder, copies, games, fsync_delay):
    """`copies` copies of `games` games each, at once. Returns what went wrong."""
    scores, plays = shuffled_games(copies, games)
    running = [start(argv, script(c, plays[c], fsync_delay), folder) for c in range(copies)]
    problems = finish(running)
    problems += one_more_start(argv, folder)
    check_table(folder, scores, problems)
    return problems


def test_a_slow_disk(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-saves-") as folder:
        problems = many_copies([binary], folder, 16, 5, fsync_delay=100)
        leftovers = [f for f in os.listdir(folder) if f.endswith(".tmp")]
        if leftovers:
            problems.append("temporary files left: %s" % leftovers)
        if not os.path.isfile(os.path.join(folder, ".corvale.lock")):
            problems.append("no lock file")
        return problems


def wait_for(condition, what, timeout=120):
    deadline = time.monotonic() + timeout
    delay = 0.01
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(delay)
        delay = min(delay * 2, 0.2)


def test_a_copy_held_before_its_rename(binary):
    """The held copy has the save lock and has checked the table; the others
    wait for the lock (each with its entry safe in its waiting file) and
    their closes wait too, until the held copy goes on: nothing is lost."""
    problems = []
    for others in (4, 8):
        with tempfile.TemporaryDirectory(prefix="corvale-held-") as folder:
            fifo = os.path.join(folder, "hold")
            os.mkfifo(fifo)
            scores, plays = shuffled_games(others + 1, 1, seed=others)
            held = start([binary], script(0, plays[0], before_game=lambda n: ["hold-before-rename " + fifo]),
                         folder)
            # Opening the writing end returns once the held copy has opened
            # the reading end: it holds the lock, just before its rename.
            with open(fifo, "wb") as release:
                copies = [start([binary], script(c, plays[c]), folder) for c in range(1, others + 1)]
                # Every other copy comes to its close, which waits for the
                # lock and says so (a copy that saved without the lock would
                # end instead: then the held copy's rename would replace what
                # it stored).
                wait_for(lambda: all(c.printed('waiting "') or c.process.poll() is not None for c in copies),
                         "every other copy to wait at its close")
                if any(c.process.poll() is not None for c in copies):
                    problems.append("a copy closed while the lock was held")
                if len([f for f in os.listdir(folder) if f.startswith("corvale.wait.")]) != others + 1:
                    problems.append("not every copy's entry waits in its file")
                release.write(b"x")
            problems += finish([held] + copies)
            problems += one_more_start([binary], folder)
            check_table(folder, scores, problems)
    return problems


def test_a_flood(binary, fsync_delay=100):
    with tempfile.TemporaryDirectory(prefix="corvale-flood-") as folder:
        return many_copies([binary], folder, 64, 3, fsync_delay)


def test_a_dangling_lock_file_of_another_user(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-dangling-") as folder:
        link = os.path.join(folder, ".corvale.lock")
        os.symlink("/nonexistent/corvale.lock", link)
        if os.geteuid() == 0:
            os.lchown(link, NOBODY, NOBODY)
        return many_copies([binary], folder, 16, 3, fsync_delay=0)


def test_a_failed_folder_flush(binary):
    """The first save's rename takes place, its folder flush fails: the
    player hears nothing of it, and the next save, of a game equal in name
    and score, keeps both and stores neither twice."""
    with tempfile.TemporaryDirectory(prefix="corvale-flush-") as folder:
        text = script(0, [1, 1], before_game=lambda n: ["fail-folder-flush"] if n == 0 else [])
        problems = finish([start([binary], text, folder)])
        problems += one_more_start([binary], folder)
        got = entries(folder)
        if got[:3] != [("joe", 80), ("joe", 80), ("Knock Me Off!", 0)]:
            problems.append("two games of joe 80 should be stored once each: %s" % got[:4])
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
        problems = many_copies(argv, folder, 16, 5, fsync_delay=0)
        if not os.path.isfile(os.path.join(folder, ".corvale.lock")):
            problems.append("no lock file in the unlistable folder")
        return problems


TESTS = (test_a_slow_disk, test_a_copy_held_before_its_rename, test_a_flood, test_a_dangling_lock_file_of_another_user,
         test_a_failed_folder_flush, test_an_unlistable_folder)


if __name__ == "__main__":
    sys.exit(checks.main(TESTS))
