"""The game starts in a real X server with a game dealt."""

import re
import unittest

from harness import BLACK, TABLE_GREEN, WHITE, Session, binary_from_args, main


class Smoke(unittest.TestCase):
    def test_start_shows_a_dealt_table(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            lay = table.layout
            table.deal()  # waits for the reserve's first card at the right edge
            table.wait_panel("Score: 0", "Best: 0")
            shot = s.capture()
            for i in range(1, 17):
                x, y = lay.reserve(i)
                self.assertEqual(table.pixel(shot, x, y + 9), BLACK, i)  # each card's frame
            # Six face-down stacks: the back's frame, then its white margin.
            for col in (2, 3):
                for row in (2, 3, 4):
                    x, y = lay.stack(col, row, 1)
                    self.assertEqual(table.pixel(shot, x, y + 40), BLACK, (col, row))
                    self.assertEqual(table.pixel(shot, x + 1, y + 40), WHITE, (col, row))
                    self.assertNotEqual(table.pixel(shot, x + 10, y + 20), WHITE, (col, row))
            # Eight framed empty places with a green interior.
            for col in (1, 4):
                for row in (1, 2, 3, 4):
                    x, y = lay.base(col, row)
                    self.assertEqual(table.pixel(shot, x, y + 40), BLACK, (col, row))
                    self.assertEqual(table.pixel(shot, x + 30, y + 40), TABLE_GREEN, (col, row))
                    self.assertEqual(table.pixel(shot, x - 3, y + 40), TABLE_GREEN, (col, row))

            # The window carries its icon at the sizes task bars and switchers ask for.
            icons = re.findall(r"Icon \((\d+) x (\d+)\)", s.x(["xprop", "-id", window, "_NET_WM_ICON"]))
            self.assertEqual(sorted(int(w) for w, h in icons if w == h), [16, 32, 48])


if __name__ == "__main__":
    main()
