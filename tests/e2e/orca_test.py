"""What a blind player hears: the real game in its own X server, driven by
keys, with Orca itself reading it through speech-dispatcher.

Run inside a D-Bus session of its own (`dbus-run-session -- python3
orca_test.py`). Everything it starts has the session's own folder as its
home, settings and runtime folder: the AT-SPI bus, Orca (key echo off, its
debug file kept for a failure's message) and, started by Orca,
speech-dispatcher with one output module that appends each utterance to a
file. That file is the oracle: each line is one chunk of speech as it was
heard. A chunk takes a moment to "speak", and speech that Orca cuts off
before then (as a key press does) is never written, just as a player never
hears it. There is no sound card: ALSA gets its null device.

Orca refuses to start while another process named orca runs for this user,
and would end it with --replace: the test never does that. When an Orca it
did not start is running it skips, and it ends only what it started. CTest
runs the Orca tests one at a time, and a lock of the machine's keeps two
test runs at once (two checkouts' suites) from starting their Orcas
together: each waits for the other's to end.
"""

import fcntl
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest

from harness import TIMEOUT, Session, Table, binary_from_args, main, missing

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ORCA = "/usr/bin/orca"
SYSTEM_PYTHON = "/usr/bin/python3"
# How long one chunk of speech takes to say: long enough that speech cut
# off at once is never written, short enough to keep the test quick.
CHUNK_SECONDS = 0.15

# Orca with its debug file written line by line (its own is block-buffered,
# so a failure's message would miss the end), and only from its information
# level up (what it speaks among it): all of it slows Orca down so much that
# it misses Qt's 100 ms to answer for a key. Run under the system's Python.
LINE_BUFFERED_ORCA = r"""
import builtins, sys, types
import orca.debug
class _InfoAndUp(types.ModuleType):
    def __setattr__(self, name, value):
        if name == "debugLevel":
            value = max(value, orca.debug.LEVEL_INFO)
        super().__setattr__(name, value)
orca.debug.__class__ = _InfoAndUp
_open = builtins.open
debug = sys.argv[1]
def _open_lines(file, mode="r", *args, **kwargs):
    if file == debug and "w" in mode:
        return _open(file, mode, buffering=1)
    return _open(file, mode, *args, **kwargs)
builtins.open = _open_lines
sys.argv = [%r, "--debug", "--debug-file=" + debug]
exec(compile(_open(%r).read(), %r, "exec"), {"__name__": "__main__", "__file__": %r})
""" % (ORCA, ORCA, ORCA, ORCA)


# The names of the stored table, best first.
TABLE_NAMES = ["Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ida", "Jo"]


def other_orcas():
    """Orca processes of this user that this test did not start."""
    out = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True).stdout
    return [int(p) for p in out.split()]


class Orca:
    """Orca and its speech, set up in the session's folder."""

    def __init__(self, session):
        self.session = session
        folder = session.folder
        self.heard_file = os.path.join(folder, "heard.txt")
        open(self.heard_file, "w").close()
        speech = os.path.join(folder, ".config", "speech-dispatcher")
        os.makedirs(os.path.join(speech, "modules"), exist_ok=True)
        with open(os.path.join(speech, "speechd.conf"), "w") as f:
            f.write('LogLevel 3\nLogDir "%s"\nDefaultModule heard\n'
                    'AddModule "heard" "sd_generic" "heard.conf"\n'
                    'AudioOutputMethod "alsa"\nAudioALSADevice "null"\nTimeout 5\n' % session.logs_folder())
        with open(os.path.join(speech, "modules", "heard.conf"), "w") as f:
            # $DATA is the chunk, quoted by the module.
            f.write('GenericExecuteSynth "sleep %s && printf \'%%s\\\\n\' \\\'$DATA\\\' >> %s"\n'
                    'GenericLanguage "en" "en" "utf-8"\nAddVoice "en" "MALE1" "default"\n'
                    % (CHUNK_SECONDS, self.heard_file))
        settings = os.path.join(folder, ".local", "share", "orca")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "user-settings.conf"), "w") as f:
            json.dump({"general": {"enableKeyEcho": False, "enableEchoByCharacter": False,
                                   "enableEchoByWord": False, "enableEchoBySentence": False},
                       "profiles": {"default": {"profile": ["Default", "default"]}},
                       "pronunciations": {}, "keybindings": {}}, f)
        self.debug_file = os.path.join(session.logs_folder(), "orca-debug.out")
        self.process = session.spawn([SYSTEM_PYTHON, "-c", LINE_BUFFERED_ORCA, self.debug_file])
        self.read = 0
        self.wait_for("Screen reader on")

    def lines(self):
        with open(self.heard_file, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def mark(self):
        """From here on: what was heard before is passed over."""
        self.read = len(self.lines())

    def heard(self):
        """What was heard since the mark, as one text."""
        return " ".join(line.strip() for line in self.lines()[self.read:])

    def wait_for(self, *facts, timeout=TIMEOUT):
        """Waits until everything heard since the mark holds every fact (a
        piece of text, or a compiled pattern); returns what was heard."""
        def holds():
            text = self.heard()
            return text if all((f.search(text) if hasattr(f, "search") else f in text) for f in facts) else None
        try:
            return self.session.wait(holds, timeout=timeout, what="Orca to say %s" % (facts,))
        except AssertionError:
            raise AssertionError("Orca did not say %s; it said %r%s" % (facts, self.heard(), self.tail()))

    def presses_taken(self):
        """How many presses of the mouse button Orca has come to."""
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as f:
                return sum(1 for line in f if "Dequeued mouse:button:1p" in line)
        except OSError:
            return 0

    def quiet(self, seconds=0.6):
        """Waits until nothing more has been heard for a moment (what an
        action says comes in more than one chunk)."""
        count, since = len(self.lines()), time.monotonic()
        while time.monotonic() - since < seconds:
            time.sleep(0.05)
            now = len(self.lines())
            if now != count:
                count, since = now, time.monotonic()

    def tail(self):
        try:
            with open(self.debug_file, encoding="utf-8", errors="replace") as f:
                spoken = [line.strip() for line in f if "SPEECH OUTPUT" in line]
            return "\n--- Orca's last speech:\n" + "\n".join(spoken[-15:])
        except OSError:
            return ""

    def stop(self):
        """Ends Orca and the speech-dispatcher it started, and nothing else."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
        pid_file = os.path.join(self.session.folder, "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


# The lock a test holds while its Orca runs, shared by every checkout's tests.
MACHINE_LOCK = "/tmp/corvale-orca-test-%d.lock" % os.getuid()


class HeardByOrca(unittest.TestCase):
    def setUp(self):
        if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
            self.skipTest("no D-Bus session (run under dbus-run-session)")
        if missing(ORCA, "speech-dispatcher", "pgrep") or not os.path.exists(BUS_LAUNCHER):
            self.skipTest("orca, speech-dispatcher and at-spi2-core are not installed")
        self.lock = open(MACHINE_LOCK, "a")
        self.addCleanup(self.lock.close)
        deadline = time.monotonic() + 600
        while True:
            try:
                fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    self.fail("another test run's Orca held the machine's Orca lock for ten minutes")
                time.sleep(0.2)  # another checkout's Orca test: until it ends
        others = other_orcas()
        if others:
            self.skipTest("an Orca this test did not start is running (pid %s): it is left alone" % others)

    def test_a_game_played_by_keys_is_heard_step_by_step(self):
        env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        with Session(binary_from_args(), env=env) as s:
            # Ten scores above any this game makes: its end asks for no name.
            with open(os.path.join(s.folder, "corvale.dat"), "wb") as f:
                for k, name in enumerate(TABLE_NAMES):
                    f.write(bytes([len(name)]) + name.encode().ljust(255, b"\0") + (1000 - 100 * k).to_bytes(2, "little"))
            # Every deal can be won, so that a hint is a move or a turn, never the lost table's box.
            config = os.path.join(s.folder, ".config", "corvale")
            os.makedirs(config, exist_ok=True)
            with open(os.path.join(config, "corvale.conf"), "w") as f:
                f.write("[General]\nWinnableDealsOnly=true\nShowWhetherWinnable=false\nAskBeforeDealing=false\n")
            s.spawn([BUS_LAUNCHER, "--launch-immediately"])
            orca = Orca(s)
            try:
                self.play(s, orca)
            finally:
                orca.stop()

    def test_resumed_games_a_lost_one_and_a_won_one_are_heard_in_order(self):
        """A game that cannot be won (seed 79's deal, one card turned), kept
        by a close and resumed with Show Whether Winnable on as it is by
        default: the resume's words come first, before the table's
        instructions; the message is heard once, after them, not again at a
        step made after it; Undo to Winnable says that no earlier table can
        be won. Then a game one move from won (seed 1's deal, played by the
        solver's line but for its last move), resumed with a key pressed as
        soon as the window has the focus: the resume's words are heard all
        the same, before the place the key went to; its last move, made by
        the mouse, is heard, then that the game is won, then the box."""
        env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        with Session(binary_from_args(), env=env, verdict=True) as s:
            script = os.path.join(s.folder, "keep.trace")
            with open(script, "w") as f:
                f.write("deal\nseed 79\ncancel\ndeal\nclick 204 120\nclose-keep\n")
            trace_env = dict(s.env(), QT_QPA_PLATFORM="offscreen")
            subprocess.run([os.environ["CORVALE_TRACE"], script], cwd=s.folder, env=trace_env, check=True,
                           stdout=subprocess.DEVNULL)
            os.remove(script)
            s.spawn([BUS_LAUNCHER, "--launch-immediately"])
            orca = Orca(s)
            try:
                window, _ = s.start_table()
                s.wait(lambda: s.active_window() == int(window), what="the window to have the focus")
                heard = orca.wait_for("Your last game, resumed.", "This game can no longer be won")
                self.assertLess(heard.index("resumed"), heard.index("can no longer be won"))
                # A step from the lost table: known lost, not heard again.
                self.step(s, orca, "Right", "stack, column 2, row 2")
                self.step(s, orca, "Return", "Picked up")
                self.step(s, orca, "Left", "empty, build pile, column 1, row 2")
                self.step(s, orca, "Return", "on build pile, column 1, row 2.")
                orca.quiet(1.0)
                self.assertNotIn("can no longer be won", orca.heard())
                self.step(s, orca, "ctrl+shift+h", "No earlier table of this game can be won")
                s.close_window(window)
                self.assertEqual(s.wait_exit(s.game), 0)

                # One move from won, kept by the driver: the newest kept game.
                line = subprocess.run([os.environ["CORVALE_SOLVE"], "--script", "1"], capture_output=True,
                                      text=True, check=True).stdout.splitlines()
                at = [i for i, l in enumerate(line) if l.startswith("click ")][-2]  # the last move's two clicks
                last = [tuple(int(v) for v in l.split()[1:]) for l in line[at:] if l.startswith("click ")]
                with open(script, "w") as f:
                    f.write("\n".join(line[:at]) + "\nclose-keep\n")
                subprocess.run([os.environ["CORVALE_TRACE"], script], cwd=s.folder, env=trace_env, check=True,
                               stdout=subprocess.DEVNULL)
                orca.quiet()
                orca.mark()
                s.start_game()
                window = s.wait(lambda: (s.windows("^Corvale$") or [None])[0], what="the window")
                s.wait(lambda: s.active_window() == int(window), what="the window to have the focus")
                self.press(s, "Right")
                heard = orca.wait_for("Your last game, resumed.", "stack, column 2, row 2")
                self.assertLess(heard.index("resumed"), heard.index("stack, column 2, row 2"))
                s.wait_maximised(window)
                table = Table(s, window)
                orca.quiet()
                orca.mark()
                for x, y in last:
                    # The driver's table is 640 wide: its click's place, clicked here.
                    if x >= 640 - 65:
                        rx, ry = table.layout.reserve((y - 2) // 18 + 1)
                        self.click(s, orca, table, rx + 40, ry + 8)
                    else:
                        bx, by = table.layout.base((x + 72) // 128, (y + 80) // 85)
                        self.click(s, orca, table, bx + x - ((x + 72) // 128 * 128 - 72),
                                   by + y - ((y + 80) // 85 * 85 - 80))
                heard = orca.wait_for("The game is won.", "Good job!")
                self.assertRegex(heard, r"(on .+|completed)\. The game is won\.")
                self.assertLess(heard.index("The game is won."), heard.index("Good job!"))
            finally:
                orca.stop()

    def press(self, s, key):
        """A key, its press and release apart: Qt 6.4's bridge lets Orca
        look at every key event first and gives it 100 ms to answer, and
        answers that come later put the key events out of order."""
        # To the window that has the focus, as a keyboard types: asking for
        # the main window's focus while one of its dialogs is open races
        # the window manager, which gives the focus back to the dialog, and
        # a key that reaches the main window meanwhile is lost.
        s.x(["xdotool", "key", "--clearmodifiers", "--delay", "150", key])

    def click(self, s, orca, table, cx, cy):
        """A click whose release waits until Orca has come to its press.
        Orca takes the window that is active when it comes to a press for
        the window the player is in; a press it reads only after the release
        has opened a dialog (Orca behind on a loaded machine) makes it take
        the dialog for one already presented, and it says only the dialog's
        button. A player's own press and release are further apart."""
        s.move(*table.screen(cx, cy))
        taken = orca.presses_taken()
        s.x(["xdotool", "mousedown", "1"])
        s.wait(lambda: orca.presses_taken() > taken, what="Orca to come to the press")
        s.x(["xdotool", "mouseup", "1"])

    def step(self, s, orca, key, *facts):
        orca.quiet()
        orca.mark()
        self.press(s, key)
        return orca.wait_for(*facts)

    def next_line(self, s, orca, fact):
        """Down in a read-only text, and the line Orca reads there. When Orca
        answers Qt late for the key, Qt's bridge hands the key on without
        Orca having seen it, and the line it moved to may go unread (a fault
        of the bridge, not the game's): when nothing at all is heard, Up and
        Down again come back to that line, read, whether or not the first
        Down moved the caret."""
        orca.quiet()
        orca.mark()
        self.press(s, "Down")
        try:
            return orca.wait_for(fact, timeout=5)
        except AssertionError:
            if orca.heard():
                raise
        self.press(s, "Up")
        orca.quiet()
        orca.mark()
        self.press(s, "Down")
        return orca.wait_for(fact)

    def close_box(self, s, orca, title, key, *facts):
        """A key that closes the box `title`, then what Orca says next. When
        Orca answers Qt late for a key, the key may never reach the box (a
        fault of Qt's bridge, not the game's): while the box is still open
        and nothing was heard, the key is pressed again."""
        orca.quiet()
        orca.mark()
        for attempt in range(3):
            self.press(s, key)
            try:
                return orca.wait_for(*facts, timeout=5)
            except AssertionError:
                if orca.heard() or not s.windows("^%s$" % re.escape(title)):
                    break
        try:
            return orca.wait_for(*facts)
        except AssertionError as e:
            titles = [s.x(["xdotool", "getwindowname", w], check=False).strip() for w in s.windows(".")]
            raise AssertionError("%s\n--- windows: %s" % (e, titles))

    def play(self, s, orca):
        window, table = s.start_table()
        s.wait(lambda: s.active_window() == int(window), what="the window to have the focus")
        # The game is dealt at the start.
        orca.wait_for("Card table", "New deal.")
        # The cursor's place, on the first arrow.
        self.step(s, orca, "Right", "face down, 6 cards, stack, column 2, row 2")

        # A hint says the step and both places (the cursor goes to the first);
        # asked again, with the cursor on that place now, it is heard again.
        hint = re.compile(r"Hint: (turn up the stack at column \d, row \d\.|move the .+, .+, to .+\.)")
        for _ in range(2):
            # Heard at once: the place the cursor went to is not read first.
            heard = self.step(s, orca, "ctrl+h", hint)
            self.assertTrue(heard.startswith("Hint: "), heard)
        # Back to (2,2) from wherever the hint took the cursor, a key at a
        # time (a key cuts short what is being said).
        for key in ("Left", "Left", "Left", "Left", "Up", "Up", "Up", "Down"):
            orca.quiet()
            self.press(s, key)
        self.step(s, orca, "Right", "stack, column 2, row 2")

        # A turn, with the score.
        turned = self.step(s, orca, "Return", re.compile(r"\w+ of \w+ turned up\."), "Score 5.")
        card = re.search(r"(\w+ of \w+) turned up", turned).group(1)
        # A pick-up names the card and its place; a put-down the place and the score.
        self.step(s, orca, "Return", "Picked up %s, stack, column 2, row 2." % card)
        self.step(s, orca, "Left", "empty, build pile, column 1, row 2")
        self.step(s, orca, "Return", "%s on build pile, column 1, row 2." % card, "Score 10.")
        # The next card of that stack, and a refusal that says it is one.
        self.step(s, orca, "Right", "face down, 5 cards, stack, column 2, row 2")
        turned = self.step(s, orca, "Return", "turned up.", "Score 15.")
        card = re.search(r"(\w+ of \w+) turned up", turned).group(1)
        self.step(s, orca, "Return", "Picked up %s" % card)
        self.step(s, orca, "Right", "face down, 6 cards, stack, column 3, row 2")
        self.step(s, orca, "Return", "The stack at column 3, row 2 does not take the %s. Dropped." % card)
        # Escape drops a held card.
        self.step(s, orca, "Left", "stack, column 2, row 2")
        self.step(s, orca, "Return", "Picked up %s" % card)
        self.step(s, orca, "Escape", "Dropped.")
        # Undo and Redo say what they took back and made again, and the score.
        self.step(s, orca, "ctrl+z", "Undone: the %s face down again, stack, column 2, row 2." % card, "Score 10.")
        self.step(s, orca, "ctrl+shift+z", "Redone: %s turned up." % card, "Score 15.")
        # f names what it turned up, with the score.
        self.step(s, orca, "f", "Turned up: ", "stack, column 3, row 4.", "Score 95.")
        # Restart: the same deal again, a step that Undo takes back.
        self.step(s, orca, "F5", "Restarted", "Score 0.")
        self.step(s, orca, "ctrl+z", "Undone: the restart.", "Score 95.")
        # A key with nothing to do says why.
        self.step(s, orca, "Escape", "No card is held.")
        # The state, on request.
        self.step(s, orca, "i", "Score 95, best 0.", "No card is held.", "Deal ")

        # The Move menu, left with Escape: the place under the cursor again;
        # its checkable command says whether it is checked.
        self.step(s, orca, "alt+m", "Undo")
        self.step(s, orca, "Up", re.compile(r"Winnable Deals Only check box checked"))
        self.step(s, orca, "Escape", "stack, column 2, row 2")

        # How to Play, read by the arrows from the top, at each opening; closed,
        # the place the cursor is on (after the window and the table's name,
        # which Orca says when the focus comes back from another window),
        # not the table's instructions.
        self.step(s, orca, "F1", "How to Play", "The aim.")
        self.next_line(s, orca, "Clear the table")
        heard = self.step(s, orca, "Escape", "stack, column 2, row 2")
        self.assertNotIn("Click a face-down stack", heard)
        self.step(s, orca, "F1", "The aim.")
        self.next_line(s, orca, "Clear the table")
        self.step(s, orca, "Escape", "stack, column 2, row 2")

        # A new deal ends this game: its box, then the deal and the place
        # under the cursor (the table's instructions wait to be asked for).
        self.step(s, orca, "ctrl+d", "You scored 95.")
        heard = self.close_box(s, orca, "corvale", "Return", "New deal.", "stack, column 2, row 2")
        self.assertNotIn("Click a face-down stack", heard)

        # Statistics, read line by line by the arrows: the game ended by the
        # deal counted, lost.
        self.step(s, orca, "alt+g", "Deal")
        self.step(s, orca, "Up", "Exit")
        self.step(s, orca, "Up", "Ask Before Dealing")
        self.step(s, orca, "Up", "Statistics")
        self.step(s, orca, "Return", "Statistics", "Games played: 1")
        self.next_line(s, orca, "Games won: 0")
        self.next_line(s, orca, "Share won: 0.0 %")
        self.next_line(s, orca, "Current streak: 1 loss")
        self.step(s, orca, "Escape", "stack, column 2, row 2")

        # High Scores, read line by line by the arrows.
        self.step(s, orca, "alt+g", "Deal")
        self.step(s, orca, "Up", "Exit")
        self.step(s, orca, "Up", "Ask Before Dealing")
        self.step(s, orca, "Up", "Statistics")
        self.step(s, orca, "Up", "High Scores")
        self.step(s, orca, "Return", "High Scores", "%s    1000" % TABLE_NAMES[0])
        self.next_line(s, orca, "%s    900" % TABLE_NAMES[1])
        self.next_line(s, orca, "%s    800" % TABLE_NAMES[2])
        self.step(s, orca, "Escape", "stack, column 2, row 2")

        # The View menu: the faces a choice of two, heard as radio buttons,
        # and what a choice did; four-colour suits a check box.
        self.step(s, orca, "alt+v", "Card Faces")
        self.step(s, orca, "Right", re.compile(r"Classic\W+(?<!not )selected radio button"))
        self.step(s, orca, "Down", re.compile(r"Large\W+not selected radio button"))
        self.step(s, orca, "Return", "Card faces: large.")
        self.step(s, orca, "alt+v", "Card Faces")
        self.step(s, orca, "Down", re.compile(r"Four-Colour Suits check box not checked"))
        self.step(s, orca, "Escape", "stack, column 2, row 2")

        # Select Deal: its box says what it asks, with the deal's number.
        self.step(s, orca, "ctrl+g", "Select Deal", "Deal number:")
        self.step(s, orca, "Escape", "stack, column 2, row 2")


if __name__ == "__main__":
    main()
