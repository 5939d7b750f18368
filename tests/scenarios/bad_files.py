#!/usr/bin/env python3
"""Every file at a fixed name of the data folder is judged alone: a bad one
(a folder, a FIFO, another user's link or unreadable file, one too large,
one damaged) never keeps the game from the others, is set aside once when
it is the player's (never over an earlier one) and left as it is when not,
and the player is told which file and why. Also: seventeen copies keeping
games where sixteen fit, claims in another user's claims file, and locks
that fail.

    bad_files.py TRACE-BINARY [--only NAME]
"""

import os
import shutil
import subprocess
import sys
import tempfile

import checks
from concurrent_saves import NOBODY, entries, finish, start, wait_for
from kept_on_disk import games_script, stats_ends

ROOT = os.geteuid() == 0
OTHER = NOBODY - 1  # another user, who owns the bad file or link


def as_player(binary, root):
    """The copy as an unprivileged player (root reads any file), from a
    copy of the program that player may run; or as is, when not root."""
    if not ROOT:
        return [binary]
    program = os.path.join(root, "corvale-trace")
    if not os.path.exists(program):
        shutil.copy(binary, program)
        os.chmod(program, 0o755)
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups", program]


def make(path, kind):
    """Puts a bad file of `kind` at `path`: whose it is decides whether the
    game may set it aside."""
    if kind == "folder":
        os.mkdir(path)
    elif kind == "fifo":
        os.mkfifo(path)
    elif kind == "foreign link":
        os.symlink("/nonexistent/corvale", path)
        os.lchown(path, OTHER, OTHER)
    elif kind == "foreign file":
        open(path, "wb").write(b"another user's")
        os.chown(path, OTHER, OTHER)
        os.chmod(path, 0o600)
    elif kind == "unreadable":
        open(path, "wb").write(b"CRVSTAT1")
        os.chmod(path, 0)
    elif kind == "huge":
        with open(path, "wb") as f:
            f.truncate(200 << 20)
    elif kind == "damaged":
        open(path, "wb").write(b"not a file of the game's")
    if ROOT and kind in ("folder", "fifo", "unreadable", "huge", "damaged"):
        os.lchown(path, NOBODY, NOBODY)


def shared_folder(root):
    folder = os.path.join(root, "data")
    os.mkdir(folder)
    os.chmod(root, 0o755)
    if ROOT:
        os.chown(folder, NOBODY, NOBODY)
    return folder


def told(copy, name):
    return name.encode() in copy.out and name.encode() in copy.err


def test_each_bad_file_leaves_the_others_saved(binary):
    """A game with an entry and an end is played with a bad file at one
    fixed name: the entry is stored, the end counted (where the bad file is
    not the statistics), the game kept and resumed (where it is not the
    claims or a game file), and the player told of the bad file."""
    cases = [("corvale.wait.1", k) for k in ("folder", "fifo", "foreign link", "foreign file")]
    cases += [("corvale.stats", k) for k in ("folder", "fifo", "foreign link", "unreadable", "huge", "damaged")]
    cases += [(".corvale.slots", k) for k in ("folder", "fifo", "foreign link", "foreign file")]
    problems = []
    for name, kind in cases:
        if not ROOT and kind in ("foreign link", "foreign file", "unreadable"):
            continue
        with tempfile.TemporaryDirectory(prefix="corvale-bad-") as root:
            folder = shared_folder(root)
            path = os.path.join(folder, name)
            make(path, kind)
            argv = as_player(binary, root)
            copy = start(argv, games_script(10, [1, 1], before_close=["close-keep"]), folder)
            copy.join()
            what = "%s as %s" % (name, kind)
            if copy.process.returncode != 0:
                problems.append("%s: the copy ended with %d" % (what, copy.process.returncode))
            if not told(copy, name):
                problems.append("%s: not told: %s %s" % (what, copy.out[-300:], copy.err[-300:]))
            stored = [score for _, score in entries(folder)]
            if stored[:2] != [80, 80]:
                problems.append("%s: the entries were not stored: %s" % (what, stored))
            if name != "corvale.stats" and len(stats_ends(folder)) != 2:
                problems.append("%s: %d of 2 game ends counted" % (what, len(stats_ends(folder))))
            aside = [f for f in os.listdir(folder) if f.startswith(name + ".bad")]
            own = kind in ("unreadable", "huge", "damaged")
            if own and aside != [name + ".bad"]:
                problems.append("%s: set aside as %s" % (what, aside))
            if not own and (aside or not os.path.lexists(path)):
                problems.append("%s: not left as it was (%s)" % (what, aside))
            resumed = start(argv, "resume\ndump\nclose\n", folder)
            resumed.join()
            if b'label "Best: 0"' not in resumed.out:
                problems.append("%s: the game kept was not resumed: %s" % (what, resumed.out[-300:]))
    return problems


def test_a_second_bad_file_never_replaces_the_first(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-bad2-") as root:
        folder = shared_folder(root)
        problems = []
        for n in range(2):
            make(os.path.join(folder, "corvale.stats"), "damaged")
            problems += finish([start(as_player(binary, root), games_script(11, [1], before_close=["close"]), folder)])
        aside = sorted(f for f in os.listdir(folder) if f.startswith("corvale.stats."))
        if aside != ["corvale.stats.bad", "corvale.stats.bad.2"]:
            problems.append("the damaged files were set aside as %s" % aside)
        return [p for p in problems if "corvale.stats" not in p]  # the error that says so is expected


def test_a_bad_kept_game_is_told_and_the_next_is_resumed(binary):
    """Slot 1 holds a bad file, slot 2 a good game: the good one is resumed
    and the bad one told (the player's own set aside, others left)."""
    problems = []
    for kind in ("fifo", "folder", "huge", "unreadable", "damaged"):
        if kind == "unreadable" and not ROOT:
            continue
        with tempfile.TemporaryDirectory(prefix="corvale-badgame-") as root:
            folder = shared_folder(root)
            argv = as_player(binary, root)
            finish([start(argv, "seed 12\ndeal\nkey f\nclose-keep\n", folder)])
            os.rename(os.path.join(folder, "corvale.game.1"), os.path.join(folder, "corvale.game.2"))
            make(os.path.join(folder, "corvale.game.1"), kind)
            copy = start(argv, "resume\ndump\nclose\n", folder)
            copy.join()
            if b'score 80' not in copy.out:
                problems.append("%s: the good game was not resumed" % kind)
            if not told(copy, "corvale.game.1"):
                problems.append("%s: the bad game file was not told: %s" % (kind, copy.out[-300:]))
            aside = os.path.exists(os.path.join(folder, "corvale.game.1.bad"))
            if aside != (kind in ("huge", "unreadable", "damaged")):
                problems.append("%s: set aside: %s" % (kind, aside))
    return problems


def test_seventeen_copies_keep_sixteen_games_and_the_seventeenth_says_so(binary):
    with tempfile.TemporaryDirectory(prefix="corvale-seventeen-") as folder:
        problems = []
        for n in range(17):
            copy = start([binary], "seed %d\ndeal\nkey f\nclose-keep\n" % n, folder)
            copy.join()
            if n == 16 and b"This game cannot be kept: 16 other games are kept here." not in copy.out:
                problems.append("the seventeenth copy did not say its game cannot be kept: %s" % copy.out[-300:])
        games = sorted(f for f in os.listdir(folder) if f.startswith("corvale.game."))
        if len(games) != 16:
            problems.append("%d games kept" % len(games))
        return problems


def test_claims_in_another_users_claims_file_are_exclusive(binary):
    """Another user's readable .corvale.slots: two of the player's copies
    started at once never both resume the one kept game."""
    if not ROOT:
        return []
    with tempfile.TemporaryDirectory(prefix="corvale-claims-") as root:
        folder = shared_folder(root)
        os.chmod(folder, 0o777)
        argv = as_player(binary, root)
        finish([start(argv, "seed 13\ndeal\nkey f\nclose-keep\n", folder)])
        slots = os.path.join(folder, ".corvale.slots")
        os.chown(slots, OTHER, OTHER)
        os.chmod(slots, 0o644)
        fifo = os.path.join(folder, "hold")
        os.mkfifo(fifo)
        os.chown(fifo, NOBODY, NOBODY)
        problems = []
        release = os.open(fifo, os.O_RDWR)  # a writer from the start: the copies' waits open at once
        copies = [start(argv, "resume\ndump\nwait %s\nclose\n" % fifo, folder) for _ in range(2)]
        wait_for(lambda: all(c.printed("end\n") for c in copies), "both copies' dumps")
        resumed = [c for c in copies if b'score 80' in c.out]
        if len(resumed) != 1:
            problems.append("%d copies resumed the one kept game" % len(resumed))
        os.write(release, b"xx")
        finish(copies)
        os.close(release)
        return problems


def test_locks_that_fail_are_said_and_lose_nothing(binary):
    problems = []
    for which in ("flock", "fcntl", "all"):
        with tempfile.TemporaryDirectory(prefix="corvale-nolocks-") as folder:
            copy = start([binary], ("fail-locks %s\n" % which) + games_script(14, [1, 2], before_close=["close-keep"]),
                         folder)
            copy.join()
            said = copy.out.count(b"The data folder cannot be locked: scores are saved, but copies started at once "
                                  b"may overwrite each other's.")
            if said != 1:
                problems.append("%s: the player was told %d times" % (which, said))
            if [score for _, score in entries(folder)][:2] != [160, 80]:
                problems.append("%s: the entries were not stored: %s" % (which, entries(folder)[:3]))
            if len(stats_ends(folder)) != 2:
                problems.append("%s: %d of 2 ends counted" % (which, len(stats_ends(folder))))
            if not os.path.exists(os.path.join(folder, "corvale.game.1")):
                problems.append("%s: the game was not kept" % which)
    return problems


TESTS = (test_each_bad_file_leaves_the_others_saved, test_a_second_bad_file_never_replaces_the_first,
         test_a_bad_kept_game_is_told_and_the_next_is_resumed,
         test_seventeen_copies_keep_sixteen_games_and_the_seventeenth_says_so,
         test_claims_in_another_users_claims_file_are_exclusive, test_locks_that_fail_are_said_and_lose_nothing)


if __name__ == "__main__":
    sys.exit(checks.main(TESTS))
