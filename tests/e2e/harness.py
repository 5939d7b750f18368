"""Runs the real game in its own X server, as a player would meet it.

Each Session starts a private Xvfb (a free display chosen by the server
itself), optionally a window manager (openbox unless another is named) or a
Wayland compositor (weston on its X11 back-end, so that the same screen
captures and xdotool reach it), and the game in a fresh temporary folder. Input goes through xdotool, pixels come from screen
captures. Every wait is for an event (a window appearing, a pixel turning)
with a time limit; every process started is stopped by its id at the end.
"""

import math
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

TABLE_GREEN = (0, 128, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
SCREEN = (1024, 768)
TIMEOUT = 15.0


class Capture:
    """A screen capture: pixels as (r, g, b) by (x, y)."""

    def __init__(self, ppm):
        # Binary PPM: "P6\n<w> <h>\n<max>\n" then RGB bytes.
        fields = []
        pos = 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        assert fields[0] == b"P6", fields[0]
        assert fields[3] == b"255", "8-bit samples expected, got maximum " + fields[3].decode()
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])


class Layout:
    """Where the table puts things, for a client area of the given width."""

    def __init__(self, client_width):
        self.width = client_width
        self.w = client_width // 5

    def base(self, col, row):
        return col * self.w - 72, row * 85 - 80

    def overlap(self, col, row):
        x, y = self.base(col, row)
        return x + 13, y

    def stack(self, col, row, i):
        x, y = self.base(col, row)
        return x + 3 - i // 2, y + 3 - i // 2

    def reserve(self, i):
        return self.width - 65, (i - 1) * 18 + 2


WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "icewm": ["icewm", "--replace"],
}

WESTON_CONFIG = """[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff303030
"""


WESTON_MARGIN = 64


def missing(*programs):
    """The programs of `programs` that are not installed, for a skip's reason."""
    return [p for p in programs if shutil.which(p) is None]


class Session:
    def __init__(self, binary, window_manager=True, folder=None, env=None, wayland=False, user=None, screen=SCREEN,
                 verdict=False, ask=False, large=False, animate=False, held_card=False):
        self.binary = binary
        self.window_manager = "openbox" if window_manager is True else window_manager
        self.wayland = wayland
        self.screen = screen
        # The game (only) runs as this user id, in a folder that user owns.
        self.user = user
        self.own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="corvale-e2e-")
        self.extra_env = env or {}
        self.processes = []
        self.display = None
        self.game = None
        # The status line's verdict of a random deal would differ from one
        # run to the next: off, unless the test is about it; and so is the
        # question before a deal ends a game with a step.
        self.verdict = verdict
        self.ask = ask
        # Large faces, set in the settings file as the View menu would; and
        # the moves seen moving and the card carried, off unless the test is
        # about them (a picture taken mid-move would catch a frame).
        self.large = large
        self.animate = animate
        self.held_card = held_card

    # ---- processes ----------------------------------------------------------
    def __enter__(self):
        config = os.path.join(self.folder, ".config", "corvale")
        conf = os.path.join(config, "corvale.conf")
        if not os.path.exists(conf) and not (self.verdict and self.ask and self.animate and self.held_card
                                             and not self.large):
            os.makedirs(config, exist_ok=True)
            with open(conf, "w") as f:
                f.write("[General]\n")
                if not self.verdict:
                    f.write("ShowWhetherWinnable=false\n")
                if not self.ask:
                    f.write("AskBeforeDealing=false\n")
                if self.large:
                    f.write("LargeFaces=true\n")
                if not self.animate:
                    f.write("AnimateMoves=false\n")
                if not self.held_card:
                    f.write("ShowHeldCard=false\n")
        if self.user is not None:
            for path in (self.folder, os.path.join(self.folder, ".config"), config, conf):
                if os.path.exists(path):
                    os.chown(path, self.user, self.user)
        self.start_server()
        if self.wayland:
            self.start_weston()
        elif self.window_manager:
            self.spawn(WINDOW_MANAGERS[self.window_manager], wait_for=self.manager_running)
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def env(self):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.update({"DISPLAY": self.display, "QT_QPA_PLATFORM": "xcb",
                    "XDG_RUNTIME_DIR": self.folder, "HOME": self.folder,
                    "XDG_CONFIG_HOME": os.path.join(self.folder, ".config"),
                    "XDG_DATA_HOME": os.path.join(self.folder, ".local", "share"),
                    "XDG_CACHE_HOME": os.path.join(self.folder, ".cache"),
                    "XDG_STATE_HOME": os.path.join(self.folder, ".local", "state")})
        env.pop("WAYLAND_DISPLAY", None)
        if self.wayland:
            env.update({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "corvale-wl"})
        env.update(self.extra_env)
        return env

    def start_weston(self):
        """weston in a window of the private X server, filling its screen."""
        config = os.path.join(self.logs_folder(), "weston.ini")
        with open(config, "w") as f:
            f.write(WESTON_CONFIG)
        socket = os.path.join(self.folder, "corvale-wl")
        self.spawn(["weston", "--backend=x11-backend.so", "--socket=corvale-wl", "--use-pixman",
                    "--width=%d" % self.screen[0], "--height=%d" % self.screen[1], "--config=" + config],
                   wait_for=lambda: os.path.exists(socket))
        self.move(self.screen[0] + WESTON_MARGIN // 2, self.screen[1] + WESTON_MARGIN // 2)

    def start_server(self):
        read_end, write_end = os.pipe()
        # Under weston the X screen is a little larger than weston's window,
        # so that the pointer can enter it (weston takes no pointer input
        # before it has seen the pointer come in).
        margin = WESTON_MARGIN if self.wayland else 0
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.screen[0] + margin, self.screen[1] + margin), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(server)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()

    def spawn(self, argv, wait_for=None, cwd=None, user=None):
        # Output goes to a log in the session's folder: a pipe nobody reads
        # could fill and stall the program.
        self.logs = getattr(self, "logs", [])
        log = open(os.path.join(self.logs_folder(), "%s-%d.log" % (os.path.basename(argv[0]), len(self.logs))), "wb")
        self.logs.append(log)
        as_user = {} if user is None else {"user": user, "group": user, "extra_groups": []}
        process = subprocess.Popen(argv, env=self.env(), cwd=cwd or self.folder,
                                   stdout=log, stderr=subprocess.STDOUT, **as_user)
        self.processes.append(process)
        if wait_for:
            self.wait(wait_for, what=argv[0])
        return process

    def program_output(self):
        """What the programs started have printed, for a failure's message."""
        text = ""
        for log in getattr(self, "logs", []):
            log.flush()
            with open(log.name, "rb") as f:
                out = f.read().decode("utf-8", "replace").strip()
            if out:
                text += "\n--- %s:\n%s" % (os.path.basename(log.name), out[-3000:])
        return text

    def logs_folder(self):
        if not getattr(self, "_logs", None):
            self._logs = tempfile.mkdtemp(prefix="corvale-e2e-logs-")
        return self._logs

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.processes.clear()
        for log in getattr(self, "logs", []):
            log.close()
        if getattr(self, "_logs", None):
            shutil.rmtree(self._logs, ignore_errors=True)
        if self.own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def manager_running(self):
        out = self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def start_game(self):
        self.game = self.spawn([self.binary], user=self.user)
        return self.game

    def start_table(self):
        """Starts the game and waits for its table: (window, Table). The game
        starts maximised: under a window manager, the table is measured only
        once the manager has maximised it and its size has settled (a table
        measured at its first, restored size would put every later click in
        the wrong place)."""
        self.start_game()
        window = self.wait_window("^Corvale$")
        if self.window_manager and not self.wayland:
            self.wait_maximised(window)
        return window, Table(self, window, large=self.large)

    def wait_maximised(self, window):
        def maximised():
            state = self.x(["xprop", "-id", window, "_NET_WM_STATE"], check=False)
            return "_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state
        self.wait(maximised, what="window %s to be maximised" % window)
        seen = []

        def settled():
            seen.append(self.geometry(window))
            return len(seen) > 1 and seen[-1] == seen[-2]
        self.wait(settled, what="window %s to keep its size" % window)

    def game_exited(self):
        return self.game is not None and self.game.poll() is not None

    # ---- the X server -------------------------------------------------------------
    def x(self, argv, check=True):
        result = subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(argv), result.stderr.strip()))
        return result.stdout

    def wait(self, condition, timeout=TIMEOUT, what="condition"):
        """Polls `condition` until it returns something true; no fixed sleeps.

        A wait that lasts beyond a second wakes the window manager once a
        second: openbox, on a loaded machine, can leave a request it has
        already read from the server (a window's MapRequest) unhandled until
        some other event arrives, and a window then never appears. A change
        of a property of the root window is such an event, and one nobody
        else looks at."""
        start = time.monotonic()
        deadline = start + timeout
        nudged = start
        delay = 0.01
        while True:
            value = condition()
            if value:
                return value
            now = time.monotonic()
            if now > deadline:
                raise AssertionError("timed out waiting for " + what + self.program_output())
            if self.window_manager and not self.wayland and now - nudged > 1.0 and getattr(self, "display", None):
                self.nudge_window_manager()
                nudged = now
            time.sleep(delay)
            delay = min(delay * 2, 0.2)

    def nudge_window_manager(self):
        self.x(["xprop", "-root", "-f", "_CORVALE_NUDGE", "32c", "-set", "_CORVALE_NUDGE", "1"], check=False)

    def windows(self, name):
        """The visible windows whose title matches the regular expression
        `name`, case and all (xdotool's own search ignores case)."""
        out = self.x(["xdotool", "search", "--onlyvisible", "--name", "."], check=False)
        found = []
        for w in out.split():
            title = self.x(["xdotool", "getwindowname", w], check=False).rstrip("\n")
            if re.search(name, title):
                found.append(w)
        return found

    def wait_window(self, name):
        return self.wait(lambda: (self.windows(name) or [None])[0], what="window " + name)

    def geometry(self, window):
        """(x, y, width, height) of a window's own area on the screen."""
        out = self.x(["xwininfo", "-id", window])
        values = {}
        for line in out.splitlines():
            line = line.strip()
            for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                if line.startswith(key + ":"):
                    values[key] = int(line.split(":")[1])
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def capture(self):
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                             capture_output=True, timeout=TIMEOUT, check=True).stdout
        return Capture(ppm)

    def visible(self, name):
        """The visible windows whose title matches `name`, with their geometry."""
        return [(w, self.geometry(w)) for w in self.windows(name)]

    def wait_gone(self, window):
        self.wait(lambda: window not in self.windows("."), what="window %s to close" % window)

    def wait_exit(self, process, timeout=TIMEOUT):
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the game did not exit (its windows: %r)%s" % (self.windows("."), self.program_output()))

    def active_window(self):
        """The window the window manager holds as the active one, or None."""
        out = self.x(["xprop", "-root", "_NET_ACTIVE_WINDOW"], check=False).split()
        try:
            return int(out[-1], 16)
        except (IndexError, ValueError):
            return None

    def close_window(self, window):
        """The window manager's close command, as a taskbar or the title
        bar's button asks for it (the EWMH close request): the manager sends
        the window WM_DELETE_WINDOW, as for its own Alt+F4. The key itself
        goes through the manager's keyboard grab, where openbox under load
        now and then drops it (the game idle, the window active, nothing
        received); the request names the window and is not lost."""
        self.x(["wmctrl", "-i", "-c", window])

    def unmaximize(self, window):
        self.x(["wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz"])

    def restore(self, window, width, height):
        """Un-maximises a window and gives it this size (icewm keeps the
        maximised size for a window that started maximised)."""
        self.unmaximize(window)
        self.x(["wmctrl", "-i", "-r", window, "-e", "0,100,100,%d,%d" % (width, height)])

    def render(self, *args):
        """The game's own widgets rendered by the helper, as a Capture."""
        helper = os.environ["CORVALE_RENDER"]
        env = self.env()
        env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="corvale-render-")
        try:
            ppm = subprocess.run([helper] + [str(a) for a in args], env=env, capture_output=True,
                                 timeout=TIMEOUT, check=True).stdout
        finally:
            shutil.rmtree(env["XDG_RUNTIME_DIR"], ignore_errors=True)
        return Capture(ppm)

    def key(self, *keys, window=None):
        argv = ["xdotool"]
        if window:
            argv += ["windowfocus", "--sync", window]
        self.x(argv + ["key", "--clearmodifiers"] + list(keys))

    def type_text(self, text):
        self.x(["xdotool", "type", "--delay", "20", text])

    def pointer(self):
        out = self.x(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # --sync waits for the pointer to move: for ever when it is there already.
        if self.pointer() != (x, y):
            self.x(["xdotool", "mousemove", "--sync", str(x), str(y)])

    def click(self, x, y, button=1):
        self.move(x, y)
        self.x(["xdotool", "click", str(button)])

    def drag(self, x1, y1, x2, y2, steps=6):
        """The left button pressed at screen (x1, y1), the pointer moved to
        (x2, y2) in a few steps with it held, and released there."""
        self.move(x1, y1)
        self.x(["xdotool", "mousedown", "1"])
        for i in range(1, steps + 1):
            self.move(x1 + (x2 - x1) * i // steps, y1 + (y2 - y1) * i // steps)
        self.x(["xdotool", "mouseup", "1"])


def region(shot, x, y, width, height):
    """The pixels of a rectangle of a capture, row by row."""
    return [shot.data[((y + r) * shot.width + x) * 3:((y + r) * shot.width + x + width) * 3] for r in range(height)]


def same_pixels(shot, x, y, picture, part=None):
    """True when `picture` (a Capture), or the rectangle `part` = (left, top,
    width, height) of it, stands in `shot` with its top-left corner at (x, y)."""
    left, top, width, height = part or (0, 0, picture.width, picture.height)
    return region(shot, x + left, y + top, width, height) == region(picture, left, top, width, height)


class Table:
    """The game's main window on screen: where its client area starts."""

    def __init__(self, session, window, large=False):
        self.session = session
        self.window = window
        self.large = large
        self.refresh()

    def refresh(self):
        x, y, w, h = self.session.geometry(self.window)
        self.x, self.y, self.width, self.height = x, y, w, h
        # The client area starts at the first row of table green below the menu bar.
        shot = self.session.wait(self._client_top, what="the table below the menu")
        self.client_top = shot
        self.centre()

    def centre(self):
        """The zoom and where the table stands in the client area: in the
        middle of the part above the status line, where the zoom leaves
        space, at a ratio of 1: the classic faces' whole-number zoom, or
        large faces' scale of any factor that fits 640 x 360 table pixels."""
        uncovered = self.y + self.height - self.client_top - 21
        if self.large:
            self.k = max(1.0, min(self.width / 640, uncovered / 360))
        else:
            self.k = max(1, min(self.width // 640, uncovered // 360))
        table_width = int(math.floor(self.width / self.k))
        self.ox = int(math.floor((self.width - table_width * self.k) / 2))
        # Across, what is drawn stands in the middle: from the first
        # column's cards to the reserve's right edge.
        left, right = max(0, table_width // 5 - 72), table_width - 10
        if (right - left) * self.k <= self.width:
            self.ox = int(math.floor((self.width - (right - left) * self.k) / 2 - left * self.k))
        self.oy = max(0, int(math.floor((uncovered - 360 * self.k) / 2)))
        self.layout = Layout(table_width)

    def at(self, tx, ty):
        """The screen pixel that shows the middle of table pixel (tx, ty)."""
        return (self.x + self.ox + int(math.floor((tx + 0.5) * self.k)),
                self.client_top + self.oy + int(math.floor((ty + 0.5) * self.k)))

    def pixel_at(self, shot, tx, ty):
        return shot.pixel(*self.at(tx, ty))

    def click_at(self, tx, ty):
        self.session.click(*self.at(tx, ty))

    def drag_at(self, tx1, ty1, tx2, ty2):
        self.session.drag(*self.at(tx1, ty1), *self.at(tx2, ty2))

    def wait_pixel_at(self, tx, ty, colour, what):
        self.session.wait(lambda: self.pixel_at(self.session.capture(), tx, ty) == colour, what=what)

    def _client_top(self):
        shot = self.session.capture()
        for yy in range(self.y, self.y + self.height):
            if shot.pixel(self.x + 1, yy) == TABLE_GREEN:
                return yy
        return None

    def panel_origin(self):
        """The status line's top-left corner on the screen: the bottom 21 rows."""
        return self.x, self.y + self.height - 21

    def shows_panel(self, caption, label):
        picture = self.session.render("panel", self.width, caption, label)
        return same_pixels(self.session.capture(), *self.panel_origin(), picture)

    def wait_panel(self, caption, label):
        self.session.wait(lambda: self.shows_panel(caption, label),
                          what="the status line to read %r / %r" % (label, caption))

    def screen(self, cx, cy):
        """A table position (a device pixel from the table's corner, which
        is a table pixel at a zoom of one) on the screen."""
        return self.x + self.ox + cx, self.client_top + self.oy + cy

    def pixel(self, shot, cx, cy):
        return shot.pixel(*self.screen(cx, cy))

    def click(self, cx, cy):
        self.session.click(*self.screen(cx, cy))

    def drag(self, cx1, cy1, cx2, cy2):
        """A drag between two client points (the second may lie outside)."""
        self.session.drag(*self.screen(cx1, cy1), *self.screen(cx2, cy2))

    def play_a_step_and_take_it_back(self, best="0"):
        """A stack turned up and the turn undone (Ctrl+Z): the game in play
        counts when it ends (a deal reports it), its score 0 again."""
        sx, sy = self.layout.overlap(2, 2)
        self.click(sx + 10, sy + 40)
        self.wait_panel("Score: 5", "Best: " + best)
        self.session.key("ctrl+z", window=self.window)
        self.wait_panel("Score: 0", "Best: " + best)

    def deal(self):
        """Waits until the reserve shows its first card: the game is dealt
        at the start (the first game, or the one resumed)."""
        rx, ry = self.layout.reserve(1)
        self.wait_pixel_at(rx + 48, ry + 10, WHITE, "the deal")

    def wait_pixel(self, cx, cy, colour, what=None):
        def check():
            return self.pixel(self.session.capture(), cx, cy) == colour
        self.session.wait(check, what=what or "pixel (%d, %d) to be %s" % (cx, cy, colour))


class ScreenTable(Table):
    """The table of a window that no X window describes (a Wayland client
    inside weston): its client area is found on the screen by its colour, as
    the first row of table green from the top and that row's green run."""

    def __init__(self, session):
        self.session = session
        self.window = None
        self.large = session.large
        self.refresh()

    def refresh(self):
        self.x, self.client_top, self.width, self.height = self.session.wait(self._find, what="the table on screen")
        self.y = self.client_top
        self.centre()

    def _find(self):
        shot = self.session.capture()
        green = bytes(TABLE_GREEN)
        stride = shot.width * 3
        for y in range(shot.height):
            row = shot.data[y * stride:(y + 1) * stride]
            x = row.find(green)
            while x >= 0 and x % 3:
                x = row.find(green, x + 1)
            if x < 0:
                continue
            x //= 3
            width = 0
            while x + width < shot.width and shot.pixel(x + width, y) == TABLE_GREEN:
                width += 1
            height = 0
            while y + height < shot.height and shot.pixel(x, y + height) == TABLE_GREEN:
                height += 1
            # The status line takes the client area's last 21 rows.
            return x, y, width, height + 21
        return None


def binary_from_args():
    binary = os.environ.get("CORVALE_BINARY")
    if not binary:
        raise SystemExit("set CORVALE_BINARY to the game executable")
    return binary


def main():
    unittest.main(verbosity=2)
