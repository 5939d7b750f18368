"""The game as a screen reader meets it: the real accessibility stack (a
D-Bus session, the AT-SPI bus, Qt's bridge) and a pyatspi client reading
the tree and hearing its events, while keys go to the real window.

Run inside a D-Bus session of its own (`dbus-run-session -- python3
accessibility_test.py`); it starts and stops the AT-SPI bus itself. The
client runs under the Python that python3-pyatspi belongs to
(CORVALE_ATSPI_PYTHON, by default /usr/bin/python3).
"""

import json
import os
import queue
import subprocess
import threading
import time
import unittest

from harness import TIMEOUT, Session, binary_from_args, main, missing

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
CLIENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_client.py")


class ScreenReader:
    """The pyatspi client: its events and answers, one JSON object a line."""

    def __init__(self, session, app):
        python = os.environ.get("CORVALE_ATSPI_PYTHON", "/usr/bin/python3")
        self.process = subprocess.Popen([python, CLIENT, app], env=session.env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        session.processes.append(self.process)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.events = []
        self.next(lambda o: o.get("ready"), "the client to listen")

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(json.loads(line))
        self.lines.put(None)

    def next(self, wanted, what):
        """The first object from now on for which `wanted` is true; the
        events passed over on the way are kept in `events`."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                obj = self.lines.get(timeout=max(0.01, deadline - time.monotonic()))
            except queue.Empty:
                obj = False
            if obj is None or obj is False:
                err = self.process.stderr.read() if obj is None else ""
                raise AssertionError("timed out waiting for %s; heard %s %s" % (what, self.events[-10:], err))
            if "event" in obj:
                self.events.append(obj)
            if wanted(obj):
                return obj

    def heard(self, kind, name, what=None):
        return self.next(lambda o: o.get("event") == kind and (name(o["name"]) if callable(name) else o["name"] == name),
                         what or "%s %r" % (kind, name))

    def heard_all(self, kind, names):
        """Every one of `names` in events of that kind, in any order."""
        waiting = set(names)
        while waiting:
            waiting.discard(self.next(lambda o: o.get("event") == kind and o["name"] in waiting,
                                      "%s %s" % (kind, sorted(waiting)))["name"])

    def tree(self):
        self.process.stdin.write("tree\n")
        self.process.stdin.flush()
        return self.next(lambda o: "tree" in o or "error" in o, "the tree")


class Accessibility(unittest.TestCase):
    def test_a_screen_reader_hears_every_place_and_a_game_played_by_keys(self):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.skipTest("no D-Bus session (run under dbus-run-session)")
        python = os.environ.get("CORVALE_ATSPI_PYTHON", "/usr/bin/python3")
        if missing(python) or not os.path.exists(BUS_LAUNCHER) or \
                subprocess.run([python, "-c", "import pyatspi"], capture_output=True).returncode != 0:
            self.skipTest("at-spi2-core and python3-pyatspi are not installed")
        env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        with Session(binary_from_args(), env=env) as s:
            s.spawn([BUS_LAUNCHER, "--launch-immediately"])
            window, table = s.start_table()
            reader = ScreenReader(s, os.path.basename(s.binary))
            table.deal()

            # Every place, by name, in reading order; the score on a status bar.
            answer = s.wait(lambda: (lambda t: t if len(t.get("tree", [])) == 30 else None)(reader.tree()),
                            what="thirty places in the tree")
            places = answer["tree"]
            self.assertTrue(all(role == "list item" for role, _, _, _ in places), places)
            names = [name for _, name, _, _ in places]
            self.assertEqual(names[:5], ["empty, court cell, left", "empty, court cell, right",
                                         "empty, build pile, column 1, row 2",
                                         "face down, 6 cards, stack, column 2, row 2",
                                         "face down, 6 cards, stack, column 3, row 2"])
            self.assertEqual(names[13], "empty, build pile, column 4, row 4")
            self.assertTrue(names[14].endswith(", reserve card 1 of 16"), names[14])
            self.assertTrue(names[29].endswith(", reserve card 16 of 16"), names[29])
            self.assertEqual(answer["status"], "Score: 0")

            # The arrows move the focus from place to place: the first shows
            # the cursor on (2,2), the next goes one column right.
            s.key("Right", window=window)
            reader.heard("focus", "face down, 6 cards, stack, column 2, row 2")
            s.key("Right", window=window)
            reader.heard("focus", "face down, 6 cards, stack, column 3, row 2")

            # Return turns the stack: its name changes to the card it shows.
            s.key("Return", window=window)
            turned = reader.heard("name", lambda n: n.endswith(" face up, 5 more below, stack, column 3, row 2"))
            card = turned["name"].split(" face up")[0]
            # A short game by keys alone: pick the card up (its place is
            # selected), go right, put it on the empty build pile there (the
            # selection goes).
            s.key("Return", window=window)
            reader.heard("name", card + " face up, 5 more below, stack, column 3, row 2, picked up")
            reader.heard("selected", card + " face up, 5 more below, stack, column 3, row 2, picked up")
            s.key("Right", window=window)
            reader.heard("focus", "empty, build pile, column 4, row 2")
            s.key("Return", window=window)
            reader.heard_all("name", [card + ", build pile, column 4, row 2",
                                      "face down, 5 cards, stack, column 3, row 2",
                                      "Score: 10"])  # the status bar's new text
            reader.heard("unselected", "face down, 5 cards, stack, column 3, row 2")
            answer = reader.tree()
            names = [name for _, name, _, _ in answer["tree"]]
            self.assertEqual(names[5], card + ", build pile, column 4, row 2")
            self.assertEqual(names[4], "face down, 5 cards, stack, column 3, row 2")
            focused = [name for _, name, is_focused, _ in answer["tree"] if is_focused]
            self.assertEqual(focused, [card + ", build pile, column 4, row 2"])
            self.assertEqual(answer["status"], "Score: 10")

            # A reserve card that leaves is told as itself: into the reserve
            # at its last card, up to the first, and onto the other build pile.
            s.key("Right", window=window)
            last = reader.heard("focus", lambda n: n.endswith(", reserve card 16 of 16"))["name"]
            for _ in range(15):
                s.key("Up", window=window)
            first = reader.heard("focus", lambda n: n.endswith(", reserve card 1 of 16"))["name"]
            s.key("Return", window=window)
            reader.heard("selected", first + ", picked up")
            s.key("Left", window=window)
            reader.heard("focus", card + ", build pile, column 4, row 2")
            s.key("Down", window=window)
            reader.heard("focus", "empty, build pile, column 4, row 3")
            s.key("Return", window=window)
            gone = reader.next(lambda o: o.get("event") == "children" and o["detail"] == "remove", "a place to go")
            self.assertEqual(gone["name"], first + ", picked up")
            reader.heard("name", last.replace("16 of 16", "15 of 15"))

            # No place has the focus while the focus is off the table.
            s.key("F1", window=window)
            s.wait_window("^How to Play$")
            answer = s.wait(lambda: (lambda t: t if "tree" in t and not any(f for _, _, f, _ in t["tree"]) else None)(
                reader.tree()), what="no place focused behind How to Play")
            self.assertEqual(len(answer["tree"]), 29)


if __name__ == "__main__":
    main()
