"""The menu's dialogs and the end of a game, in a real window."""

import os
import unittest

from harness import Session, binary_from_args, main, same_pixels

MEMO = (8, 8, 257, 145)  # the list, without the button (whose look follows the focus)


class Dialogs(unittest.TestCase):
    def open_from_menu(self, s, window, menu_key, item_key, title):
        s.key(menu_key, window=window)
        s.key(item_key)
        return s.wait_window("^%s$" % title)

    def test_high_scores_and_about_from_the_menu(self):
        with Session(binary_from_args()) as s:
            window, _ = s.start_table()
            dialog = self.open_from_menu(s, window, "alt+g", "s", "High Scores")
            self.assertEqual(s.geometry(dialog)[2:], (273, 200))
            defaults = s.render("scores")
            x, y, _, _ = s.geometry(dialog)
            s.wait(lambda: same_pixels(s.capture(), x, y, defaults, MEMO), what="the ten default entries")
            s.key("Escape")
            s.wait_gone(dialog)

            about = self.open_from_menu(s, window, "alt+h", "a", "About Corvale")
            self.assertEqual(s.geometry(about)[2:], (298, 213))
            s.key("Return")
            s.wait_gone(about)
            self.assertIsNone(s.game.poll())

    def test_a_second_deal_reports_takes_a_name_and_keeps_it(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            table.deal()
            table.wait_panel("Score: 0", "0")
            s.key("ctrl+d", window=window)
            message = s.wait_window("^corvale$")  # titled with the executable's name
            s.key("Return")
            s.wait_gone(message)
            name_box = s.wait_window("^Congrats!$")
            s.type_text("Ada")  # "joe" is selected: typing replaces it
            s.key("Return")
            s.wait_gone(name_box)
            dialog = s.wait_window("^High Scores$")
            x, y, _, _ = s.geometry(dialog)
            expected = s.render("scores", "Ada", 0)
            s.wait(lambda: same_pixels(s.capture(), x, y, expected, MEMO), what="Ada first in the list")
            s.key("Return")  # the Close button has the focus after the list
            s.wait_gone(dialog)
            s.close_window(window)
            self.assertEqual(s.wait_exit(s.game), 0)

            window, _ = s.start_table()  # the same folder: the name is still first
            dialog = self.open_from_menu(s, window, "alt+g", "s", "High Scores")
            x, y, _, _ = s.geometry(dialog)
            s.wait(lambda: same_pixels(s.capture(), x, y, expected, MEMO), what="Ada still first after a restart")
            data = open(os.path.join(s.folder, "corvale.dat"), "rb").read()
            self.assertEqual(data[:4], b"\x03Ada")


if __name__ == "__main__":
    main()
