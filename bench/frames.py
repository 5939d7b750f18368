#!/usr/bin/env python3
"""The frame interval of the animations, at zoom 1 and 3, in a window of a
private Xvfb (no window manager).

    frames.py FRAME-INTERVAL-BINARY [--moves 30]
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--moves", type=int, default=30)
    args = parser.parse_args()
    with Session(None, window_manager=False, screen=(2560, 1440)) as session:
        for zoom in (1, 3):
            out = subprocess.run([os.path.abspath(args.binary), str(zoom), str(args.moves)], env=session.env(),
                                 cwd=session.folder, capture_output=True, text=True, timeout=600)
            print(out.stdout.strip() or out.stderr.strip())
            if out.returncode != 0:
                return out.returncode
    return 0


if __name__ == "__main__":
    sys.exit(main())
