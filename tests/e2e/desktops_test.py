"""Clicks land where the pointer is on other desktops than the maximised,
borderless window of the other tests: a restored window with real borders
under icewm, and the game as a native Wayland client of weston."""

import subprocess
import unittest

from harness import SCREEN, TABLE_GREEN, ScreenTable, Session, binary_from_args, main, missing
from play_test import check_drags

STACKS = [(2, 2), (3, 2), (2, 3), (3, 3), (2, 4), (3, 4)]


def hit_area(width, col, row):
    """The client pixels that hit grid place (col, row): left, top, right, bottom (inclusive)."""
    w = width // 5
    return col * w - 72, row * 85 - 80, (col + 1) * w - 73, (row + 1) * 85 - 81 if row < 4 else 345


class StackProbe:
    """Whether a stack has been turned: its face shows beside the backs,
    where bare table showed before."""

    def __init__(self, table):
        self.table = table

    def point(self, col, row):
        x, y = self.table.layout.overlap(col, row)
        return x + 50, y + 40

    def turned(self, shot, col, row):
        return self.table.pixel(shot, *self.point(col, row)) != TABLE_GREEN

    def click_and_wait(self, test, x, y, col, row):
        """Clicks at client (x, y), waits for (col, row) to turn, and checks
        that no other stack turned with it."""
        before = self.table.session.capture()
        self.table.click(x, y)
        self.table.session.wait(lambda: self.turned(self.table.session.capture(), col, row),
                                what="a click at (%d, %d) to turn stack %s" % (x, y, (col, row)))
        after = self.table.session.capture()
        for other in STACKS:
            if other != (col, row):
                test.assertEqual(self.turned(after, *other), self.turned(before, *other), other)


def frame_extents(session, window):
    out = session.x(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], check=False)
    return [int(v) for v in out.split("=")[1].split(",")] if "=" in out else []


class Desktops(unittest.TestCase):
    def test_a_restored_window_with_real_borders_under_icewm(self):
        if missing("icewm", "wmctrl"):
            self.skipTest("icewm is not installed")
        with Session(binary_from_args(), window_manager="icewm") as s:
            window, table = s.start_table()
            table.deal()
            s.restore(window, 454, 395)
            s.wait(lambda: s.geometry(window)[2:] == (454, 395), what="the restored size")
            # The window manager frames the restored window on every side.
            extents = s.wait(lambda: frame_extents(s, window), what="the frame extents")
            self.assertTrue(all(e > 0 for e in extents), extents)
            table.refresh()
            rx, ry = table.layout.reserve(1)
            table.wait_pixel(rx + 40, ry + 10, (255, 255, 255), "the table at its restored width")

            probe = StackProbe(table)
            for col, row in STACKS:
                self.assertFalse(probe.turned(s.capture(), col, row), (col, row))
            left, top, right, bottom = hit_area(table.width, 2, 3)
            probe.click_and_wait(self, left, (top + bottom) // 2, 2, 3)       # one pixel inside the left edge
            left, top, right, bottom = hit_area(table.width, 3, 3)
            probe.click_and_wait(self, right, (top + bottom) // 2, 3, 3)      # inside the right edge
            left, top, right, bottom = hit_area(table.width, 2, 2)
            probe.click_and_wait(self, (left + right) // 2, top, 2, 2)        # inside the top edge
            left, top, right, bottom = hit_area(table.width, 3, 4)
            probe.click_and_wait(self, (left + right) // 2, bottom, 3, 4)     # inside the bottom edge

    def test_a_native_wayland_window_under_weston(self):
        if missing("weston"):
            self.skipTest("weston is not installed")
        if subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", "qt6-wayland"],
                          capture_output=True, text=True).stdout != "installed":
            self.skipTest("qt6-wayland is not installed")
        with Session(binary_from_args(), wayland=True) as s:
            s.start_game()
            table = ScreenTable(s)
            # Maximised: Qt's own title bar and borders leave most of the screen to the table.
            self.assertGreater(table.width, SCREEN[0] - 20)
            # The first click gives the window the keyboard; it hits bare table.
            table.click(table.width - 100, 400)
            table.deal()
            probe = StackProbe(table)
            left, top, right, bottom = hit_area(table.width, 2, 2)
            probe.click_and_wait(self, (left + right) // 2, top, 2, 2)   # one pixel inside the top edge
            left, top, right, bottom = hit_area(table.width, 3, 3)
            probe.click_and_wait(self, left, top, 3, 3)                  # the top-left corner pixel
            check_drags(self, s, table)


if __name__ == "__main__":
    main()
