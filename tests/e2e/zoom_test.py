"""On a large screen the table is shown at a whole-number zoom: every table
pixel a crisp square of k x k screen pixels, at 100% and at a fractional
desktop scale, with every click where the pointer is."""

import unittest

from harness import BLACK, TABLE_GREEN, WHITE, Session, Table, binary_from_args, main

FULL_HD = (1920, 1080)


class Zoomed:
    """Table positions on the screen for a maximised window at zoom k."""

    def __init__(self, table, k):
        self.table = table
        self.k = k
        self.width = table.width // k  # the table's width in table pixels
        self.w = self.width // 5

    def device(self, tx, ty):
        """Client device pixel of the top-left of table pixel (tx, ty)."""
        return tx * self.k, ty * self.k

    def base(self, col, row):
        return col * self.w - 72, row * 85 - 80

    def pixel(self, shot, tx, ty, dx=0, dy=0):
        x, y = self.device(tx, ty)
        return self.table.pixel(shot, x + dx, y + dy)

    def turned(self, shot, col, row):
        x, y = self.base(col, row)
        return self.pixel(shot, x + 13 + 50, y + 40) != TABLE_GREEN  # the face beside the backs


def card_edges(z, shot):
    """The reserve's last card of the dealt table, measured on the screen:
    (width, height) from its black frame to the table green around it (its
    top edge lies on the card above it)."""
    x, y = z.device(z.width - 65, 15 * 18 + 2)
    mid_y, mid_x = y + 40 * z.k, x + 27 * z.k
    left = x
    assert z.table.pixel(shot, left, mid_y) == BLACK and z.table.pixel(shot, left - 1, mid_y) == TABLE_GREEN
    right = left
    while z.table.pixel(shot, right + 1, mid_y) != TABLE_GREEN:
        right += 1
    top = y
    assert z.table.pixel(shot, mid_x, top) == BLACK
    bottom = top
    while z.table.pixel(shot, mid_x, bottom + 1) != TABLE_GREEN:
        bottom += 1
    return right - left + 1, bottom - top + 1


class Zoom(unittest.TestCase):
    def test_a_full_hd_screen_shows_the_table_at_twice_the_size(self):
        with Session(binary_from_args(), screen=FULL_HD) as s:
            window, table = s.start_table()
            z = Zoomed(table, 2)
            table.deal()
            self.assertEqual(card_edges(z, s.capture()), (110, 160))
            rx, ry = z.device(z.width - 65, 2)
            table.wait_pixel(rx + 80, ry + 20, WHITE, "the reserve at its zoomed place")

            # One device pixel left of stack (2, 2)'s hit area hits the empty
            # build pile beside it: nothing happens. Then one pixel inside the
            # top edge of (3, 3), and inside the left edge of (2, 2).
            left = 2 * z.w - 72
            table.click(left * 2 - 1, 120 * 2)
            table.click((3 * z.w - 60) * 2, 166 * 2)
            s.wait(lambda: z.turned(s.capture(), 3, 3), what="stack (3, 3) to turn")
            self.assertFalse(z.turned(s.capture(), 2, 2))
            table.click(left * 2, 120 * 2)
            s.wait(lambda: z.turned(s.capture(), 2, 2), what="stack (2, 2) to turn")

    def test_at_150_percent_every_table_pixel_is_a_crisp_2_by_2_block(self):
        with Session(binary_from_args(), screen=FULL_HD, env={"QT_SCALE_FACTOR": "1.5"}) as s:
            window, table = s.start_table()
            table.deal()
            z = Zoomed(table, 2)
            rx, ry = z.device(z.width - 65, 2)
            table.wait_pixel(rx + 80, ry + 20, WHITE, "the reserve at its zoomed place")
            shot = s.capture()
            # Around a stack and the top of the reserve: frames, backs, glyphs.
            regions = [(z.base(2, 2)[0] - 4, z.base(2, 2)[1] - 4, 70, 90), (z.width - 70, 0, 64, 60)]
            offsets = []
            for ox in (0, 1):
                for oy in (0, 1):
                    crisp = all(
                        len({table.pixel(shot, ox + 2 * tx + dx, oy + 2 * ty + dy) for dx in (0, 1) for dy in (0, 1)}) == 1
                        for (x0, y0, w, h) in regions for tx in range(x0, x0 + w) for ty in range(y0, y0 + h))
                    if crisp:
                        offsets.append((ox, oy))
            self.assertTrue(offsets, "no alignment shows whole 2 x 2 blocks")

    def test_a_2560_by_1440_screen_shows_the_cards_three_times_the_size(self):
        # The zoom fits 360 table rows (all the table shows) above the status
        # line: three times the classic size here, where 480 rows gave two.
        with Session(binary_from_args(), screen=(2560, 1440)) as s:
            window, table = s.start_table()
            table.deal()
            self.assertEqual(card_edges(Zoomed(table, 3), s.capture()), (165, 240))

    def test_a_1024_by_768_screen_keeps_the_classic_size(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            table.deal()
            self.assertEqual(card_edges(Zoomed(table, 1), s.capture()), (55, 80))


if __name__ == "__main__":
    main()
