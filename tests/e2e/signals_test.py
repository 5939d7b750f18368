"""Every way the game can end but a power cut keeps the scores entered:
a kill, the signals a logout or a closed terminal sends, the X server going
away, and a signal while a dialog is open. A stored table the game could
not read is left byte for byte as it was."""

import os
import shutil
import signal
import struct
import subprocess
import unittest

from harness import Session, Table, binary_from_args, main

DEFAULT_RECORD = bytes([13]) + b"Knock Me Off!" + bytes(242) + struct.pack("<h", 0)


def scores_file(folder):
    return os.path.join(folder, "corvale.dat")


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def stored_names(folder):
    data = contents(scores_file(folder))
    return [data[k * 258 + 1:k * 258 + 1 + data[k * 258]].decode("cp1252") for k in range(len(data) // 258)]


def temporaries(folder):
    return [f for f in os.listdir(folder) if f.startswith(".corvale.dat.")]


class Signals(unittest.TestCase):
    def deal_and_end_a_game(self, s, window, table):
        """Deals, plays a step and takes it back, then deals again: the
        message box, then the name box open."""
        table.deal()
        table.wait_panel("Score: 0", "Best: 0")
        table.play_a_step_and_take_it_back()
        s.key("ctrl+d", window=window)
        message = s.wait_window("^corvale$")
        s.key("Return")
        s.wait_gone(message)
        return s.wait_window("^Congrats!$")

    def record_a_score(self, s, name):
        """Plays one game to its end and enters `name` in the table; the
        High Scores dialog that follows is closed again."""
        window, table = s.start_table()
        name_box = self.deal_and_end_a_game(s, window, table)
        s.type_text(name)
        s.key("Return")
        s.wait_gone(name_box)
        dialog = s.wait_window("^High Scores$")
        s.key("Return")
        s.wait_gone(dialog)
        return window

    def test_a_kill_keeps_the_score_entered(self):
        with Session(binary_from_args()) as s:
            self.record_a_score(s, "Kim")
            s.game.send_signal(signal.SIGKILL)
            s.wait_exit(s.game)
            self.assertEqual(stored_names(s.folder)[0], "Kim")

    def test_term_and_hangup_save_and_end_the_game_cleanly(self):
        for sig, name in ((signal.SIGTERM, "Tea"), (signal.SIGHUP, "Hal"), (signal.SIGINT, "Ivy")):
            with self.subTest(signal=sig.name), Session(binary_from_args()) as s:
                self.record_a_score(s, name)
                s.game.send_signal(sig)
                self.assertEqual(s.wait_exit(s.game, timeout=60), 0)
                self.assertEqual(stored_names(s.folder)[0], name)
                self.assertEqual(temporaries(s.folder), [])

    def test_the_x_server_going_away_keeps_the_score_entered(self):
        with Session(binary_from_args()) as s:
            self.record_a_score(s, "Xia")
            server = s.processes[0]
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=30)
            s.wait_exit(s.game, timeout=60)
            self.assertEqual(stored_names(s.folder)[0], "Xia")

    def test_a_signal_while_the_name_box_is_open_records_nothing_more(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            self.deal_and_end_a_game(s, window, table)  # the name box is open, "joe" in it
            s.game.send_signal(signal.SIGTERM)
            self.assertEqual(s.wait_exit(s.game, timeout=60), 0)
            # The table as it stood: no "joe" was entered, and no deal followed.
            self.assertEqual(contents(scores_file(s.folder)), DEFAULT_RECORD * 10)

    def test_a_signal_while_high_scores_is_open_ends_the_game_for_good(self):
        """The game has ended (its entry entered, High Scores open) when the
        signal comes: the next start does not bring it back, and its entry is
        stored once."""
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            table.deal()
            table.wait_panel("Score: 0", "Best: 0")
            sx, sy = table.layout.stack(2, 2, 1)
            table.click(sx + 10, sy + 40)  # a step: the card turned, score 5
            table.wait_panel("Score: 5", "Best: 0")
            s.key("ctrl+d", window=window)
            message = s.wait_window("^corvale$")
            s.key("Return")
            s.wait_gone(message)
            name_box = s.wait_window("^Congrats!$")
            s.type_text("Sig")
            s.key("Return")
            s.wait_gone(name_box)
            s.wait_window("^High Scores$")
            s.game.send_signal(signal.SIGTERM)
            self.assertEqual(s.wait_exit(s.game, timeout=60), 0)
            self.assertFalse([f for f in os.listdir(s.folder) if f.startswith("corvale.game.")])
            window, table = s.start_table()
            table.wait_panel("Score: 0", "Best: 0")  # a new deal: nothing resumed (that game's score was 5)
            s.close_window(window)
            self.assertEqual(s.wait_exit(s.game), 0)
            self.assertEqual(stored_names(s.folder).count("Sig"), 1)

    def test_a_signal_during_a_start_up_error_box_ends_the_game_cleanly(self):
        for with_table in (True, False):
            with self.subTest(stored_table=with_table):
                self.signal_during_a_start_up_error_box(with_table)

    def signal_during_a_start_up_error_box(self, with_table):
        """The signal saves: the stored table stays as it was, and without
        one the defaults are written (so the save did happen)."""
        with Session(binary_from_args()) as s:
            if with_table:
                stored = b"".join(bytes([3]) + b"Old" + bytes(252) + struct.pack("<h", 90 - k) for k in range(10))
                with open(scores_file(s.folder), "wb") as f:
                    f.write(stored)
            else:
                stored = DEFAULT_RECORD * 10
            # A remembered card back that is no picture: its error box opens
            # before the main window is shown.
            bad = os.path.join(s.folder, "bad.bmp")
            with open(bad, "wb") as f:
                f.write(b"BM" + b"\x01" * 60)
            with open(os.path.join(s.folder, "cardface.dat"), "wb") as f:
                f.write(bytes([len(bad)]) + bad.encode() + bytes(255 - len(bad)))
            s.start_game()
            s.wait_window("^Corvale$")  # the error box: the main window is not shown yet
            s.game.send_signal(signal.SIGTERM)
            self.assertEqual(s.wait_exit(s.game, timeout=60), 0)
            self.assertEqual(contents(scores_file(s.folder)), stored)
            self.assertEqual(temporaries(s.folder), [])

    def test_a_table_that_cannot_be_read_is_left_as_it_was(self):
        # Root reads any file: the game runs as an unprivileged user, from a
        # folder of that user's with its own copy of the program.
        unprivileged = os.geteuid() == 0
        with Session(binary_from_args(), user=65534 if unprivileged else None) as s:
            program = os.path.join(s.folder, "corvale")
            shutil.copy(s.binary, program)
            s.binary = program
            stored = b"".join(bytes([3]) + b"Old" + bytes(252) + struct.pack("<h", 90 - k) for k in range(10))
            path = scores_file(s.folder)
            with open(path, "wb") as f:
                f.write(stored)
            if unprivileged:
                os.chown(path, 65534, 65534)
            os.chmod(path, 0o200)  # the player may write it but not read it
            s.start_game()
            box = s.wait_window("^Corvale$")  # the error box about the unreadable file
            s.key("Return", window=box)
            window = s.wait(lambda: next((w for w, (_, _, ww, _) in s.visible("^Corvale$") if ww > 454), None),
                            what="the main window")
            table = Table(s, window)
            name_box = self.deal_and_end_a_game(s, window, table)
            s.key("Return")  # "joe" enters the table in memory only
            s.wait_gone(name_box)
            dialog = s.wait_window("^High Scores$")
            s.key("Return")
            s.wait_gone(dialog)
            s.game.send_signal(signal.SIGTERM)
            self.assertEqual(s.wait_exit(s.game, timeout=60), 0)
            os.chmod(path, 0o600)
            self.assertEqual(contents(path), stored)


if __name__ == "__main__":
    main()
