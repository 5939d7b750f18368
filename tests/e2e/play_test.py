"""Playing in a real window: the window manager's frame, the pointer and keys."""

import unittest

from harness import BLACK, TABLE_GREEN, WHITE, SCREEN, Session, binary_from_args, main, region

COMPLEMENT_OF_GREEN = (255, 127, 255)


class Play(unittest.TestCase):
    def test_starts_maximised_with_a_dealt_table_and_restores_centred(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            self.assertEqual(table.width, SCREEN[0])  # maximised by the window manager
            table.deal()
            table.wait_panel("Score: 0", "Best: 0")
            shot = s.capture()
            for col in range(1, 5):
                for row in range(1, 5):
                    x, y = table.layout.base(col, row)
                    if col in (2, 3) and row == 1:
                        continue  # no places
                    self.assertEqual(table.pixel(shot, x, y + 40), BLACK, (col, row))
            s.unmaximize(window)
            s.wait(lambda: s.geometry(window)[2:] == (454, 395), what="the restored size")
            x, y, w, h = s.geometry(window)
            # Centred on the screen, give or take the window manager's frame.
            self.assertLessEqual(abs(x + w / 2 - SCREEN[0] / 2), 12)
            self.assertLessEqual(abs(y + h / 2 - SCREEN[1] / 2), 24)

    def test_deal_turn_move_and_the_status_line(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            lay = table.layout
            table.deal()
            table.wait_panel("Score: 0", "Best: 0")

            s.key("f", window=window)
            # Every stack shows its top card's face beside the backs.
            sx, sy = lay.overlap(2, 2)
            table.wait_pixel(sx + 30, sy + 40, WHITE, "the turned stack card")
            table.wait_panel("Score: 80", "Best: 0")  # the running score, at once

            # Pick the turned card of (2,2) up and put it on the empty build pile (1,2).
            table.click(sx + 30, sy + 40)
            table.wait_panel("Score: 80", "Best: 0")
            bx, by = lay.base(1, 2)
            table.click(bx + 20, by + 40)
            table.wait_panel("Score: 85", "Best: 0")
            shot = s.capture()
            self.assertEqual(table.pixel(shot, bx + 20, by + 40), WHITE)  # a face on the build pile
            self.assertEqual(table.pixel(shot, bx, by + 40), BLACK)

    def test_the_drag_rectangle_follows_the_pointer_until_the_next_click(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            lay = table.layout
            table.deal()
            rx, ry = lay.reserve(1)
            table.click(rx + 40, ry + 8)  # pick up the reserve's top card
            cx, cy = 300, 450             # bare table
            s.move(*table.screen(cx, cy))
            table.wait_pixel(cx, cy, WHITE, "the drag rectangle's interior")
            shot = s.capture()
            self.assertEqual(table.pixel(shot, cx - 26, cy), COMPLEMENT_OF_GREEN)   # its frame
            self.assertEqual(table.pixel(shot, cx + 25, cy - 40), COMPLEMENT_OF_GREEN)
            self.assertEqual(table.pixel(shot, cx + 26, cy), TABLE_GREEN)           # right is exclusive
            s.move(*table.screen(cx + 100, cy))
            table.wait_pixel(cx, cy, TABLE_GREEN, "the rectangle to leave its old place")
            table.click(300, 352)  # bare table below the grid
            table.wait_pixel(cx + 100, cy, TABLE_GREEN, "the rectangle to go at the click")


def check_drags(test, s, table):
    """A reserve card dragged onto an empty build pile lands there; one
    dragged off the table (over the menu bar) is dropped: a click on an
    empty build pile then puts nothing there."""
    lay = table.layout
    rx, ry = lay.reserve(1)
    bx, by = lay.base(1, 2)
    table.drag(rx + 40, ry + 8, bx + 20, by + 40)
    # Away from the pointer, which a compositor draws into the screen.
    table.wait_pixel(bx + 45, by + 65, WHITE, "the dragged card on the build pile")
    lx, ly = lay.reserve(16)
    table.wait_pixel(lx + 40, ly + 70, TABLE_GREEN, "the reserve one card shorter")
    table.drag(rx + 40, ry + 8, rx + 40, -8)  # released over the menu bar
    cx, cy = lay.base(1, 3)
    table.click(cx + 20, cy + 40)
    s.key("f", window=table.window)  # shown once the click before it was handled
    sx, sy = lay.overlap(2, 2)
    table.wait_pixel(sx + 30, sy + 40, WHITE, "the stacks turned by the key f")
    test.assertEqual(table.pixel(s.capture(), cx + 45, cy + 65), TABLE_GREEN)


class MovesSeen(unittest.TestCase):
    def test_with_moves_seen_the_table_comes_to_rest_as_it_does_without(self):
        """Deal 4 chosen by its number in two windows, one with moves seen and
        the card carried, the other without: after the same clicks, a drag
        and an undo, the first comes to rest on the very table the second
        shows, pixel for pixel (and stays there)."""
        still = None
        for seen in (False, True):
            with Session(binary_from_args(), animate=seen, held_card=seen) as s:
                window, table = s.start_table()
                table.deal()
                s.key("ctrl+g", window=window)
                box = s.wait_window("^Select Deal$")
                s.key("ctrl+a")
                s.type_text("4")
                s.key("Return")
                s.wait_gone(box)  # the game dealt at the start, untouched, ends in silence
                table.wait_panel("Score: 0", "Best: 0")
                lay = table.layout
                sx, sy = lay.overlap(2, 2)
                table.click(sx + 10, sy + 40)   # turns (2,2)
                table.click(sx + 30, sy + 40)   # takes its card up
                bx, by = lay.base(1, 2)
                table.click(bx + 20, by + 40)   # puts it on (1,2)
                rx, ry = lay.reserve(16)
                px, py = lay.base(4, 2)
                table.drag(rx + 40, ry + 40, px + 20, py + 40)  # the reserve's last card to (4,2)
                table.wait_pixel(px + 45, py + 65, WHITE, "the dragged card on (4,2)")
                s.key("ctrl+z", window=window)
                table.wait_pixel(px + 45, py + 65, TABLE_GREEN, "the drag undone")
                table.wait_pixel(rx + 40, ry + 70, WHITE, "the card back in the reserve")

                def shown():
                    return region(s.capture(), table.x, table.client_top, table.width, 340)
                if still is None:
                    still = shown()
                else:
                    s.wait(lambda: shown() == still, what="the moving table to come to rest as the still one")
                    self.assertEqual(shown(), still)


class Drag(unittest.TestCase):
    def test_a_card_dragged_onto_a_build_pile_lands_and_one_dragged_away_is_dropped(self):
        with Session(binary_from_args()) as s:
            window, table = s.start_table()
            table.deal()
            check_drags(self, s, table)


if __name__ == "__main__":
    main()
