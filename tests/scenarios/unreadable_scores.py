#!/usr/bin/env python3
"""A stored score table the player may write but not read (mode 0200) is
never replaced without a yes, through corvale-trace as an ordinary user.

    unreadable_scores.py TRACE-BINARY

Root reads any file, so as root the driver runs as the unprivileged user
65534 (setpriv), with its own copy of the program in a folder of its own.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

NOBODY = 65534
QUESTION = ('question "The high scores in corvale.dat could not be read when the game started, so saving now '
            'would replace them. Replace them?" -> ')


def record(name, score):
    data = name.encode()
    return bytes([len(data)]) + data + bytes(255 - len(data)) + struct.pack("<h", score)


def run(binary, answer):
    stored = b"".join(record("Old%d" % k, 90 - k) for k in range(10))
    with tempfile.TemporaryDirectory(prefix="corvale-unreadable-") as folder:
        program = os.path.join(folder, "corvale-trace")
        shutil.copy(binary, program)
        path = os.path.join(folder, "corvale.dat")
        with open(path, "wb") as f:
            f.write(stored)
        argv = [program]
        if os.geteuid() == 0:
            os.chown(folder, NOBODY, NOBODY)
            os.chown(path, NOBODY, NOBODY)
            argv = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + argv
        os.chmod(path, 0o200)
        # A step, taken back: the game counts, and its 0 enters the table.
        script = "seed 1\ndeal\nclick 190 120\nundo\nanswer Late\ndeal\n%s\nclose\n" % answer
        env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run(argv, input=script, capture_output=True, text=True, cwd=folder, env=env, timeout=60)
        os.chmod(path, 0o600)
        with open(path, "rb") as f:
            after = f.read()
    return result, stored, after


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = 0
    for answer in ("no", "yes"):
        result, stored, after = run(binary, answer)
        lines = result.stdout.splitlines()
        problems = []
        if result.returncode != 0:
            problems.append("exit %d: %s" % (result.returncode, result.stderr))
        if not lines or not lines[0].startswith("error "):
            problems.append("no error box at start: %r" % lines[:1])
        if QUESTION + answer not in lines:
            problems.append("the question was not asked: %r" % lines[-3:])
        if answer == "no" and after != stored:
            problems.append("the file changed after No")
        if answer == "yes" and (after[:5] != b"\x04Late" or after[258:272] != record("Knock Me Off!", 0)[:14]):
            problems.append("the file does not hold this session's table after Yes")
        for p in problems:
            print("%s: %s" % (answer, p))
        failures += bool(problems)
    print("%d passed, %d failed" % (2 - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
