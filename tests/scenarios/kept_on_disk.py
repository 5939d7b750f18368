#!/usr/bin/env python3
"""Nothing the player made lives only in memory: through corvale-trace
copies killed at known points (a save held with the lock, a slow disk, a
line the copy prints once its own files are flushed), every entry and game
end shown before is found by the next start, once; an ended game never
comes back; a signal or Quit Now ends a copy at once whatever the disk
does; values the rules cannot reach are refused; another user's link is
neither read nor written through.

    kept_on_disk.py TRACE-BINARY [--only NAME]

Kills are only ever sent at held points, never at a random instant, so
every run checks the same thing.
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

import checks
from concurrent_saves import NOBODY, entries, finish, one_more_start, start, wait_for

STATS_RECORD = 24


def stats_ends(folder):
    """The game ends corvale.stats holds: (kind, identity) in its order."""
    path = os.path.join(folder, "corvale.stats")
    if not os.path.exists(path):
        return []
    data = open(path, "rb").read()
    assert data[:8] == b"CRVSTAT1", data[:8]
    return [(data[at], data[at + 8:at + 16]) for at in range(8, len(data) - STATS_RECORD + 1, STATS_RECORD)]


def games_script(seed, presses, before_close=(), names=None):
    """A copy that plays one game for each count of "f" presses in
    `presses` (each ends with a deal, so each is an entry and an end), then
    runs `before_close`."""
    lines = ["seed %d" % seed, "deal"]
    for n, p in enumerate(presses):
        lines += ["key f"] * p
        if names:
            lines.append("answer " + names[n])
        lines.append("deal")
    lines += list(before_close)
    return "\n".join(lines) + "\n"


def kill(copy):
    copy.process.send_signal(signal.SIGKILL)
    copy.process.wait(timeout=60)
    for t in copy.threads:
        t.join()


def scores_of(folder):
    return [score for _, score in entries(folder)]


def test_a_copy_killed_while_another_holds_the_lock_loses_nothing(binary):
    """The holder holds the save lock inside its save; the other copy plays
    three games meanwhile (their merges wait for the lock), says its own
    files are flushed, and is killed: the next start stores every entry and
    counts every end."""
    problems = []
    for delay in (0, 300):
        with tempfile.TemporaryDirectory(prefix="corvale-lockheld-") as folder:
            fifo = os.path.join(folder, "hold")
            os.mkfifo(fifo)
            holder = start([binary], games_script(0, [1], before_close=["close"]).replace(
                "key f\ndeal", "key f\nhold-in-save %s\ndeal" % fifo), folder)
            with open(fifo, "wb") as release:
                text = "fsync-delay %d\n" % delay if delay else ""
                victim = start([binary], text + games_script(1, [2, 3, 4], before_close=["journalled", "wait " + fifo]),
                               folder)
                wait_for(lambda: victim.printed("journalled") or victim.process.poll() is not None, "the victim's journal")
                kill(victim)
                release.write(b"x")
            problems += finish([holder])
            problems += one_more_start([binary], folder)
            got = scores_of(folder)
            for score in (80, 160, 240, 320):
                if score not in got:
                    problems.append("fsync-delay %d: the entry of %d was lost: %s" % (delay, score, got))
            if len(stats_ends(folder)) != 4:
                problems.append("fsync-delay %d: %d of 4 game ends counted" % (delay, len(stats_ends(folder))))
    return problems


def test_a_kill_at_a_slow_flush_loses_nothing_flushed(binary):
    """Every flush takes a second: what the copy said was flushed is there."""
    with tempfile.TemporaryDirectory(prefix="corvale-slowkill-") as folder:
        fifo = os.path.join(folder, "hold")
        os.mkfifo(fifo)
        copy = start([binary], "fsync-delay 1000\n" + games_script(2, [1, 2], before_close=["journalled", "wait " + fifo]),
                     folder)
        wait_for(lambda: copy.printed("journalled"), "the journal", timeout=300)
        kill(copy)
        problems = one_more_start([binary], folder)
        got = scores_of(folder)
        if 80 not in got or 160 not in got:
            problems.append("entries lost after a kill at a slow flush: %s" % got)
        if len(stats_ends(folder)) != 2:
            problems.append("%d of 2 game ends counted" % len(stats_ends(folder)))
        return problems


def test_a_signal_and_quit_now_end_at_once_on_a_disk_that_never_flushes(binary):
    """Every flush takes ten minutes: a SIGTERM while the copy waits for its
    saves, and Quit Now from the close's waiting window, each end the copy
    in a few seconds, and say on standard error what could not be flushed."""
    problems = []
    for how in ("signal", "quit"):
        with tempfile.TemporaryDirectory(prefix="corvale-stuck-") as folder:
            if how == "signal":
                text = games_script(3, [1], before_close=["fsync-delay 600000", "key f", "deal"])
            else:
                text = games_script(3, [1], before_close=["quit-waiting", "fsync-delay 600000", "close"])
            copy = start([binary], text, folder)
            if how == "signal":
                # The copy is in its last deal's save, which the disk never finishes.
                wait_for(lambda: copy.out.count(b"message ") >= 2, "the second game's end")
                began = time.monotonic()
                copy.process.send_signal(signal.SIGTERM)
            else:
                wait_for(lambda: copy.printed("waiting "), "the waiting window")
                began = time.monotonic()
            try:
                copy.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                kill(copy)
                problems.append("%s: the copy did not end within 20 s" % how)
                continue
            for t in copy.threads:
                t.join()
            took = time.monotonic() - began
            if took > 5:
                problems.append("%s: the copy took %.1f s to end" % (how, took))
            if how == "quit" and b"Quit Now, and they are saved at the next start." not in copy.out:
                problems.append("quit: the waiting window's words: %s" % copy.out[-400:])
    return problems


def test_an_ended_game_is_never_resumed(binary):
    """A kept game whose end was journalled (its entry entered) is not
    resumed by the next start, even when its file is still there (the copy
    was killed before it went), and gives no second entry."""
    with tempfile.TemporaryDirectory(prefix="corvale-ended-") as folder:
        # A game kept, then played on and ended with an entry; the copy is
        # killed once that is flushed. Its kept file is put back as it was
        # before the end (as a kill between the end and the file's removal
        # would leave it).
        first = start([binary], "seed 5\ndeal\nkey f\nclose-keep\n", folder)
        problems = finish([first])
        kept = os.path.join(folder, "corvale.game.1")
        if not os.path.exists(kept):
            return problems + ["no game was kept"]
        saved = open(kept, "rb").read()
        fifo = os.path.join(folder, "hold")
        os.mkfifo(fifo)
        second = start([binary], "resume\nkey f\ndeal\njournalled\nwait %s\n" % fifo, folder)
        wait_for(lambda: second.printed("journalled"), "the end of the resumed game")
        kill(second)
        open(kept, "wb").write(saved)
        third = start([binary], "resume\ndump\ndeal\nclose\n", folder)
        problems += finish([third])
        if b"label \"Best: 0\"" in third.out:
            problems.append("the ended game was resumed: %s" % third.out[:300])
        identity = [line for line in saved.split(b"\n") if line.startswith(b"identity ")]
        if os.path.exists(kept) and identity[0] in open(kept, "rb").read():
            problems.append("the ended game's file is still there")
        problems += one_more_start([binary], folder)
        if scores_of(folder).count(160) != 1:
            problems.append("the ended game's entry is stored %d times: %s" % (scores_of(folder).count(160), entries(folder)))
        return problems


def long_name(n):
    return ("%03d" % n) + "w" * 247  # 250 characters, no room for an identity in the record


def test_a_long_name_killed_at_each_held_point_is_stored_once(binary):
    problems = []
    for n, hold in enumerate(("hold-in-save", "hold-before-rename", "hold-after-rename")):
        with tempfile.TemporaryDirectory(prefix="corvale-longname-") as folder:
            fifo = os.path.join(folder, "hold")
            os.mkfifo(fifo)
            name = long_name(n)
            copy = start([binary], "seed 6\ndeal\nkey f\nanswer %s\n%s %s\ndeal\nclose\n" % (name, hold, fifo), folder)
            waiting = os.path.join(folder, "corvale.wait.1")
            with open(fifo, "wb"):
                # Held with the lock, in its save or at its rename; killed
                # once its own file holds the entry.
                wait_for(lambda: os.path.exists(waiting) and name.encode() in open(waiting, "rb").read(), "the entry's journal")
                kill(copy)
            problems += one_more_start([binary], folder)
            problems += one_more_start([binary], folder)
            got = [e for e in entries(folder) if e[0] == name]
            if len(got) != 1:
                problems.append("%s: a 250-character name is stored %d times" % (hold, len(got)))
    return problems


def test_a_score_beyond_16_bits_is_stored_as_the_largest(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-cap-") as folder:
        copy = start([binary], games_script(7, [410], before_close=["close"]), folder)
        problems = finish([copy])
        if entries(folder)[0][1] != 32767:
            problems.append("410 presses of f stored as %s" % entries(folder)[0][1])
        return problems


def test_a_forged_kept_game_is_set_aside(binary):
    """A kept game whose score its steps cannot give (its deal's score
    raised, its table's with it) is refused as damaged, and set aside."""
    with tempfile.TemporaryDirectory(prefix="corvale-forged-") as folder:
        problems = finish([start([binary], "seed 8\ndeal\nkey f\nclose-keep\n", folder)])
        path = os.path.join(folder, "corvale.game.1")
        lines = open(path).read().split("\n")
        for i, line in enumerate(lines):
            if line.startswith("dealt ") or line.startswith("table "):
                word, score, rest = line.split(" ", 2)
                lines[i] = "%s %d %s" % (word, int(score) + 30000, rest)
        open(path, "w").write("\n".join(lines))
        copy = start([binary], "resume\ndump\nclose\n", folder)
        problems += finish([copy])
        if b"could not be resumed" not in copy.out or not os.path.exists(path + ".bad"):
            problems.append("the forged game was not set aside: %s" % copy.out[:400])
        if b"score 30080" in copy.out:
            problems.append("the forged game was resumed")
        return problems


def test_another_users_link_in_a_shared_folder_is_neither_read_nor_written(binary):
    if os.geteuid() != 0:
        return []
    with tempfile.TemporaryDirectory(prefix="corvale-link-") as root:
        os.chmod(root, 0o755)
        home = os.path.join(root, "home")
        os.mkdir(home)
        os.chown(home, NOBODY, NOBODY)
        private = os.path.join(home, "private.txt")
        secret = b"\x06secret" + bytes(2573)
        open(private, "wb").write(secret)
        os.chown(private, NOBODY, NOBODY)
        os.chmod(private, 0o600)
        shared = os.path.join(root, "shared")
        os.mkdir(shared)
        os.chmod(shared, 0o777)
        link = os.path.join(shared, "corvale.dat")
        os.symlink(private, link)
        os.lchown(link, NOBODY - 1, NOBODY - 1)
        program = os.path.join(root, "corvale-trace")
        shutil.copy(binary, program)
        argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", program]
        copy = start(argv, games_script(9, [1], before_close=["dump", "close"]), shared)
        copy.join()
        problems = []
        if b"secret" in copy.out:
            problems.append("the private file was read through the link")
        if not os.path.islink(link) or open(private, "rb").read() != secret:
            problems.append("the link or the file it names was changed")
        if b"File access denied" not in copy.out:
            problems.append("the player was not told: %s" % copy.out[:300])
        return problems


TESTS = (test_a_copy_killed_while_another_holds_the_lock_loses_nothing, test_a_kill_at_a_slow_flush_loses_nothing_flushed,
         test_a_signal_and_quit_now_end_at_once_on_a_disk_that_never_flushes, test_an_ended_game_is_never_resumed,
         test_a_long_name_killed_at_each_held_point_is_stored_once, test_a_score_beyond_16_bits_is_stored_as_the_largest,
         test_a_forged_kept_game_is_set_aside, test_another_users_link_in_a_shared_folder_is_neither_read_nor_written)


if __name__ == "__main__":
    sys.exit(checks.main(TESTS))
