#!/usr/bin/env python3
"""Runs one scenario: a corvale-trace script and the output it must give.

    run_scenario.py TRACE-BINARY SCENARIO.trace [--update]

The script runs in a fresh temporary folder. Lines starting with "#@" are
set-up and checks for that folder (the driver itself skips them as comments):

    #@ file NAME SIZE [BYTE]          NAME holds SIZE bytes of BYTE (hex, 00)
    #@ scores NAME N:S N:S ... [cut LEN]  score records (name, score), cut to LEN bytes
    #@ back NAME PATH                 a card-back record naming PATH
    #@ bmp NAME W H RRGGBB            a 24-bit bitmap of one colour
    #@ folder NAME                    an empty folder
    #@ expect-size NAME SIZE          after the run, NAME holds SIZE bytes
    #@ expect-missing NAME            after the run, there is no NAME
    #@ exit CODE                      the driver's exit code (default 0)
    #@ stderr TEXT                    the driver's error output contains TEXT

Standard output must equal SCENARIO.out; --update rewrites that file.
"""

import difflib
import os
import struct
import subprocess
import sys
import tempfile


def record(name, score):
    data = name.encode("cp1252")
    return bytes([len(data)]) + data + bytes(255 - len(data)) + struct.pack("<h", score)


def bitmap(width, height, rgb):
    row = bytes([rgb & 0xFF, (rgb >> 8) & 0xFF, rgb >> 16]) * width
    row += bytes((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def main():
    binary, scenario = os.path.abspath(sys.argv[1]), sys.argv[2]
    update = "--update" in sys.argv
    directives = [line[2:].split() for line in open(scenario, encoding="utf-8") if line.startswith("#@")]
    expected_exit, stderr_texts, checks = 0, [], []
    with tempfile.TemporaryDirectory(prefix="corvale-scenario-") as folder:
        for words in directives:
            kind, args = words[0], words[1:]
            path = os.path.join(folder, args[0]) if args else None
            if kind == "file":
                fill = bytes([int(args[2], 16)]) if len(args) > 2 else b"\0"
                open(path, "wb").write(fill * int(args[1]))
            elif kind == "scores":
                data, cut = b"", None
                items = args[1:]
                if "cut" in items:
                    cut = int(items[items.index("cut") + 1])
                    items = items[:items.index("cut")]
                for item in items:
                    name, score = item.rsplit(":", 1)
                    data += record(name.replace("_", " "), int(score))
                open(path, "wb").write(data[:cut] if cut is not None else data)
            elif kind == "back":
                target = args[1].replace("$DIR", folder).encode()
                open(path, "wb").write(bytes([len(target)]) + target + bytes(255 - len(target)))
            elif kind == "bmp":
                open(path, "wb").write(bitmap(int(args[1]), int(args[2]), int(args[3], 16)))
            elif kind == "folder":
                os.mkdir(path)
            elif kind == "exit":
                expected_exit = int(args[0])
            elif kind == "stderr":
                stderr_texts.append(" ".join(args))
            else:
                checks.append((kind, args))

        script = open(scenario, encoding="utf-8").read().replace("$DIR", folder)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        result = subprocess.run([binary], input=script.encode(), cwd=folder, env=env,
                                capture_output=True, timeout=60)
        output = result.stdout.decode("utf-8").replace(folder, "$DIR")
        failures = []
        if result.returncode != expected_exit:
            failures.append("exit code %d, expected %d" % (result.returncode, expected_exit))
        stderr = result.stderr.decode("utf-8", "replace")
        for text in stderr_texts:
            if text not in stderr:
                failures.append("error output lacks %r: %r" % (text, stderr))
        for kind, args in checks:
            path = os.path.join(folder, args[0])
            if kind == "expect-size":
                size = os.path.getsize(path) if os.path.exists(path) else None
                if size != int(args[1]):
                    failures.append("%s holds %s bytes, expected %s" % (args[0], size, args[1]))
            elif kind == "expect-missing":
                if os.path.exists(path):
                    failures.append("%s exists" % args[0])
            else:
                failures.append("unknown directive " + kind)

    expected_path = os.path.splitext(scenario)[0] + ".out"
    if update:
        open(expected_path, "w", encoding="utf-8").write(output)
    else:
        expected = open(expected_path, encoding="utf-8").read() if os.path.exists(expected_path) else ""
        if output != expected:
            diff = difflib.unified_diff(expected.splitlines(True), output.splitlines(True), "expected", "actual")
            failures.append("output differs:\n" + "".join(list(diff)[:80]))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
