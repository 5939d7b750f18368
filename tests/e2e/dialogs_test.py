"""The menu's dialogs and the end of a game, in a real window."""

import os
import subprocess
import unittest

from harness import TABLE_GREEN, WHITE, Session, binary_from_args, main, same_pixels

MEMO = (8, 8, 257, 145)  # the list, without the button (whose look follows the focus)


def pass_the_game_end(s):
    """A game's end as a player who gives no name meets it: the score's
    message (titled with the executable's name) taken, the name box
    cancelled, High Scores closed; each gone before the next."""
    message = s.wait_window("^corvale$")
    s.key("Return")
    s.wait_gone(message)
    name_box = s.wait_window("^Congrats!$")
    s.key("Escape")
    s.wait_gone(name_box)
    dialog = s.wait_window("^High Scores$")
    s.key("Return")
    s.wait_gone(dialog)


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

    def test_ctrl_n_deals_and_ctrl_q_exits(self):
        """The desktop's keys: Ctrl+N deals as Ctrl+D does, Ctrl+Q ends the
        game as Exit does (the game in progress kept for the next start)."""
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            table.deal()
            sx, sy = table.layout.stack(2, 2, 1)
            table.click(sx + 10, sy + 40)  # a card turned: score 5
            table.wait_panel("Score: 5", "Best: 0")
            s.key("ctrl+n", window=window)  # the game dealt at the start ends, reported
            pass_the_game_end(s)
            table.wait_panel("Score: 0", "Best: 5")  # dealt anew
            s.key("ctrl+q", window=window)
            self.assertEqual(s.wait_exit(s.game), 0)
            self.assertTrue(any(name.startswith("corvale.game.") for name in os.listdir(s.folder)))

    def test_a_deal_asks_before_a_game_with_a_step_is_lost(self):
        """No keeps the game; "Don't ask again" and Yes deal, and the next
        deal no longer asks (the choice is in the settings file)."""
        with Session(binary_from_args(), ask=True) as s:
            window, table = s.start_table()

            def question_box():
                # Titled as the main window is.
                return s.wait(lambda: ([w for w in s.windows("^Corvale$") if w != window] or [None])[0],
                              what="the question")
            table.deal()
            sx, sy = table.layout.stack(2, 2, 1)
            table.click(sx + 10, sy + 40)  # a card turned: score 5
            table.wait_panel("Score: 5", "Best: 0")
            s.key("ctrl+d", window=window)
            question = question_box()
            s.key("alt+k")  # Keep Playing
            s.wait_gone(question)
            table.wait_panel("Score: 5", "Best: 0")  # the game goes on

            s.key("ctrl+d", window=window)
            question = question_box()
            s.key("alt+d")  # Don't ask again
            s.key("alt+e")  # Deal
            s.wait_gone(question)
            pass_the_game_end(s)  # "You scored 5."
            table.wait_panel("Score: 0", "Best: 5")
            conf = os.path.join(s.folder, ".config", "corvale", "corvale.conf")
            with open(conf) as f:
                self.assertIn("AskBeforeDealing=false", f.read())

            table.click(sx + 10, sy + 40)
            table.wait_panel("Score: 5", "Best: 5")
            s.key("ctrl+d", window=window)
            pass_the_game_end(s)  # no question: the game's end at once, a second 5 in the list
            table.wait_panel("Score: 0", "Best: 5")

    def test_a_second_deal_reports_takes_a_name_and_keeps_it(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            table.deal()
            table.wait_panel("Score: 0", "Best: 0")
            table.play_a_step_and_take_it_back()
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

    def test_the_move_menu_by_mouse_by_mnemonics_and_its_keys_and_f1(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            lay = table.layout
            table.deal()
            table.wait_panel("Score: 0", "Best: 0")
            rx, ry = lay.reserve(1)
            bx, by = lay.base(1, 2)
            table.click(rx + 40, ry + 8)
            table.click(bx + 20, by + 40)
            table.wait_pixel(bx + 45, by + 65, WHITE, "the card on the build pile")
            s.key("ctrl+z", window=window)  # undo
            table.wait_pixel(bx + 45, by + 65, TABLE_GREEN, "the move undone")
            s.key("alt+m", window=window)  # Move > Redo by its mnemonics
            s.key("r")
            table.wait_pixel(bx + 45, by + 65, WHITE, "the move made again")
            # By the mouse: the Move menu's title, then Undo in the menu it opens.
            out = subprocess.run([os.environ["CORVALE_RENDER"], "menu", str(table.width)], env=s.env(),
                                 capture_output=True, text=True, check=True).stdout.split()
            title = [int(v) for v in out[1:5]]
            undo = [int(v) for v in out[6:10]]
            wx, wy, _, _ = s.geometry(window)
            s.click(wx + title[0] + title[2] // 2, wy + title[1] + title[3] // 2)
            s.click(wx + title[0] + undo[0] + undo[2] // 2, wy + title[1] + title[3] + undo[1] + undo[3] // 2)
            table.wait_pixel(bx + 45, by + 65, TABLE_GREEN, "the move undone from the menu")
            # F1: How to Play.
            s.key("F1", window=window)
            help_window = s.wait_window("^How to Play$")
            s.key("Escape")
            s.wait_gone(help_window)
            # Move > Winnable Deals Only by its mnemonics: kept in the settings
            # file under the player's configuration folder.
            s.key("alt+m", window=window)
            s.key("w")
            conf = os.path.join(s.folder, ".config", "corvale", "corvale.conf")

            def remembered():
                return os.path.exists(conf) and "WinnableDealsOnly=true" in open(conf).read()
            s.wait(remembered, what="the setting in " + conf)
            self.assertIsNone(s.game.poll())


if __name__ == "__main__":
    main()
