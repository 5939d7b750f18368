"""What the scenario scripts share: the driver run in a folder, its dumps
read, and the runner of the checks. Each check is a function of the driver's path that
returns its problems; each is reported by name, with its problems and the
time it took, and the exit code says whether any failed."""

import os
import subprocess
import sys
import tempfile
import time


def run_trace(binary, script, folder):
    """The driver's output lines for `script`, run in `folder` (its home too,
    so no settings of the player's are read)."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=folder, XDG_RUNTIME_DIR=folder)
    result = subprocess.run([binary], input=script.encode(), cwd=folder, env=env, capture_output=True, timeout=600)
    if result.returncode != 0:
        raise AssertionError("corvale-trace failed (%d): %s" % (result.returncode, result.stderr.decode()[-2000:]))
    return result.stdout.decode().splitlines()


def run_trace_alone(binary, script, prefix="corvale-trace-"):
    """The driver's output lines for `script`, run in a new folder of its
    own that goes afterwards."""
    with tempfile.TemporaryDirectory(prefix=prefix) as folder:
        return run_trace(binary, script, folder)


def dumps(lines, only=None):
    """Each dump of the driver's output, in order, as its lines from `score`
    up to (not with) `end`; with `only`, a tuple of line beginnings, just
    the lines that begin so."""
    out, block = [], None
    for line in lines:
        if line.startswith("score "):
            block = []
        if line == "end" and block is not None:
            out.append(block)
            block = None
        elif block is not None and (only is None or line.startswith(only)):
            block.append(line)
    return out


def run_checks(checks, binary, only=None):
    """Runs `checks` (only the one named `only`, if given)."""
    failed = False
    for check in checks:
        if only and check.__name__ != only:
            continue
        began = time.monotonic()
        problems = check(binary)
        print("%s: %s (%.1f s)" % (check.__name__, "ok" if not problems else "FAILED", time.monotonic() - began))
        for p in problems:
            print("  " + p)
        failed = failed or bool(problems)
    return 1 if failed else 0


def main(checks):
    """A script's command line: the driver's path, then optionally
    `--only NAME` to run one check."""
    only = sys.argv[sys.argv.index("--only") + 1] if "--only" in sys.argv else None
    return run_checks(checks, os.path.abspath(sys.argv[1]), only)
