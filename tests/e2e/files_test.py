"""The data files, as the real game meets them in its folder."""

import os
import signal
import struct
import unittest

from harness import Session, Table, binary_from_args, main

DEFAULT_RECORD = bytes([13]) + b"Knock Me Off!" + bytes(242) + struct.pack("<h", 0)


def bitmap(width, height, rgb):
    row = bytes([rgb[2], rgb[1], rgb[0]]) * width
    row += bytes((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


class Files(unittest.TestCase):
    def test_the_window_managers_close_writes_the_scores(self):
        with Session(binary_from_args()) as s:
            window, _ = s.start_table()
            s.close_window(window)
            self.assertEqual(s.wait_exit(s.game), 0)
            data = open(os.path.join(s.folder, "corvale.dat"), "rb").read()
            self.assertEqual(data, DEFAULT_RECORD * 10)
            self.assertFalse(os.path.exists(os.path.join(s.folder, "cardface.dat")))

    def test_a_settings_file_that_is_no_small_plain_file_keeps_nothing_from_starting(self):
        """A FIFO (a blocking read would wait for ever) and a sparse file of
        1 GB as the settings file: the window shows, the file is reported
        on standard error and left as it was, and nobody read the FIFO."""
        for kind in ("fifo", "sparse"):
            with self.subTest(kind=kind), Session(binary_from_args(), verdict=True, ask=True, animate=True,
                                                      held_card=True) as s:  # no settings file of its own
                folder = os.path.join(s.folder, ".config", "corvale")
                os.makedirs(folder)
                path = os.path.join(folder, "corvale.conf")
                if kind == "fifo":
                    os.mkfifo(path)
                else:
                    with open(path, "wb") as f:
                        f.truncate(1 << 30)
                window, _ = s.start_table()
                if kind == "fifo":
                    # No reader holds it open: a writer that will not wait is refused.
                    with self.assertRaises(OSError):
                        os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
                s.close_window(window)
                self.assertEqual(s.wait_exit(s.game), 0)
                said = s.program_output()
                self.assertIn("corvale.conf could not be read", said)
                self.assertIn("not a plain file" if kind == "fifo" else "larger than 64 KB", said)
                self.assertEqual(os.stat(path).st_size, 0 if kind == "fifo" else 1 << 30)

    def test_a_game_closed_mid_game_comes_back_at_the_next_start(self):
        """Closed by the window manager, or ended by SIGTERM: the next start
        shows the game as it was (a card turned, score 5), its best since
        start-up 0."""
        for how in ("close", "signal"):
            with self.subTest(how=how), Session(binary_from_args()) as s:
                window, table = s.start_table()
                table.deal()
                sx, sy = table.layout.stack(2, 2, 1)
                table.click(sx + 10, sy + 40)  # turns the top card of (2,2)
                table.wait_panel("Score: 5", "Best: 0")
                if how == "close":
                    s.close_window(window)
                else:
                    s.game.send_signal(signal.SIGTERM)
                self.assertEqual(s.wait_exit(s.game), 0)
                self.assertTrue(os.path.exists(os.path.join(s.folder, "corvale.game.1")))
                window, table = s.start_table()
                table.wait_panel("Score: 5", "Best: 0")
                ox, oy = table.layout.overlap(2, 2)
                table.wait_pixel(ox + 30, oy + 40, (255, 255, 255), "the turned card's face")

    def test_an_empty_score_file_is_reported_before_the_window_opens(self):
        with Session(binary_from_args()) as s:
            open(os.path.join(s.folder, "corvale.dat"), "wb").close()
            s.start_game()
            box = s.wait_window("^Corvale$")
            _, _, w, h = s.geometry(box)
            self.assertLess(w, 454)  # the error box, not the main window
            self.assertEqual(len(s.windows("^Corvale$")), 1)
            s.key("Return", window=box)
            window = s.wait(lambda: next((win for win, (_, _, ww, _) in s.visible("^Corvale$") if ww > 454), None),
                            what="the main window")
            Table(s, window)
            s.close_window(window)
            self.assertEqual(s.wait_exit(s.game), 0)
            self.assertEqual(open(os.path.join(s.folder, "corvale.dat"), "rb").read(), DEFAULT_RECORD * 10)

    def test_a_remembered_bitmap_is_the_back_of_the_dealt_stacks(self):
        with Session(binary_from_args()) as s:
            colour = (200, 40, 160)
            path = os.path.join(s.folder, "back.bmp").encode()
            open(path, "wb").write(bitmap(5, 7, colour))
            open(os.path.join(s.folder, "cardface.dat"), "wb").write(bytes([len(path)]) + path + bytes(255 - len(path)))
            window, table = s.start_table()
            table.deal()
            lay = table.layout
            shot = s.capture()
            for col in (2, 3):
                for row in (2, 3, 4):
                    x, y = lay.stack(col, row, 1)
                    self.assertEqual(table.pixel(shot, x + 27, y + 40), colour, (col, row))
                    self.assertEqual(table.pixel(shot, x + 1, y + 1), colour, (col, row))  # no corner fix at start
                    self.assertEqual(table.pixel(shot, x, y + 40), (0, 0, 0), (col, row))  # the frame stays


if __name__ == "__main__":
    main()
