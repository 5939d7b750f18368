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


YELLOW = (255, 255, 0)
CYAN = (0, 255, 255)


def yellow_box(shot, left, top, right, bottom):
    """The bounding box (x0, y0, x1, y1) of the cursor ring's yellow in a
    part of the screen, or None."""
    xs, ys = [], []
    for y in range(top, bottom):
        row = shot.data[(y * shot.width + left) * 3:(y * shot.width + right) * 3]
        for i in range(0, len(row), 3):
            if tuple(row[i:i + 3]) == YELLOW:
                xs.append(left + i // 3)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


class Centred(unittest.TestCase):
    """The table in the middle of the window where the zoom leaves space, in
    both faces: a click, a drag and the keyboard cursor land where they are
    seen."""

    def test_clicks_drags_and_the_cursor_land_on_the_centred_table(self):
        for screen in (FULL_HD, (1024, 768), (2560, 1440)):
            for large in (False, True):
                with self.subTest(screen=screen, large=large), \
                        Session(binary_from_args(), screen=screen, large=large) as s:
                    window, table = s.start_table()
                    table.deal()
                    lay = table.layout
                    # Classic: centred, with green above the reserve's first
                    # card (as much as there is below the table's 360 rows).
                    # Large: the table fills the window's height or width.
                    if large:
                        uncovered = table.y + table.height - table.client_top - 21
                        self.assertTrue(table.k * 360 > uncovered - 1 or table.k * 640 > table.width - 1, table.k)
                    else:
                        self.assertGreater(table.oy, 0)
                    rx, ry = lay.reserve(1)
                    shot = s.capture()
                    self.assertEqual(table.pixel_at(shot, rx + 48, ry + 8), WHITE)
                    self.assertEqual(table.pixel_at(shot, rx + 27, ry - 1), TABLE_GREEN)
                    x, y = table.at(rx + 27, 0)
                    self.assertTrue(all(shot.pixel(x, yy) == TABLE_GREEN for yy in range(table.client_top, y)))

                    # A click on stack (2,2)'s top turns its card.
                    bx, by = lay.base(2, 2)
                    table.click_at(bx + 10, by + 40)
                    table.wait_pixel_at(bx + 13 + 50, by + 40, WHITE, "stack (2,2) to turn")

                    # The reserve's last card dragged onto the build pile (1,2).
                    lx, ly = lay.reserve(16)
                    px, py = lay.base(1, 2)
                    table.drag_at(lx + 40, ly + 40, px + 20, py + 40)
                    table.wait_pixel_at(px + 48, py + 72, WHITE, "the dragged card on the build pile")
                    table.wait_pixel_at(lx + 40, ly + 70, TABLE_GREEN, "the reserve one card shorter")

                    # The keyboard cursor shows where the last click was, a
                    # yellow ring around the build pile, and Return there
                    # takes the card up: its place ringed, the card shown.
                    s.key("Right", window=window)
                    def ring():
                        return yellow_box(s.capture(), table.x, table.client_top,
                                          table.x + table.width, table.y + table.height - 21)
                    box = s.wait(ring, what="the cursor's ring")
                    cx, cy = table.at(px + 27, py + 40)
                    self.assertTrue(box[0] < table.at(px, 0)[0] <= cx <= table.at(px + 55, 0)[0] < box[2], box)
                    self.assertTrue(box[1] < table.at(0, py)[1] <= cy <= table.at(0, py + 80)[1] < box[3], box)
                    self.assertLess(box[2] - box[0], 100 * table.k)
                    s.key("Return", window=window)

                    def held():
                        shot = s.capture()
                        # Just outside the ring: its black line, then the dashes.
                        return any(shot.pixel(x, y) == CYAN for x in range(box[0], box[2])
                                   for y in range(int(box[1] - 4 * table.k), box[1]))
                    s.wait(held, what="the held card's place marked")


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
            table.click((3 * z.w - 60) * 2, 175 * 2)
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
