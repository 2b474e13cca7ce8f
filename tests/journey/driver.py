"""Drives the real game in a real X window the way a player would: an Xvfb display of its
own, the game started with --dev so its log can be followed, and xdotool for the mouse and
the keyboard. Points are given in design pixels (1080 x 1920, origin bottom left) and mapped
onto the window's letterboxed picture."""

import json
import os
import re
import shutil
import subprocess
import threading
import time
import zlib

DESIGN_WIDTH = 1080
DESIGN_HEIGHT = 1920
WINDOW_TITLE = "Doodle Guard"
# The exit code ctest reads as "skipped".
SKIP = 77


# The save file's container around the record's JSON (save/save_file.h): the stream header,
# the text length as a 7-bit variable-length integer, the text, the end of the stream.
SAVE_PREFIX = bytes([0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x00, 0x00, 0x00])
SAVE_END = bytes([0x0B])


def read_save_record(data_dir):
    """The player record of a data folder's save file (its JSON, read out of the frame)."""
    with open(os.path.join(data_dir, "SaveData", "GameData.txt"), "rb") as f:
        raw = f.read()
    start, end = raw.find(b"{"), raw.rfind(b"}")
    if start < 0 or end < start:
        raise JourneyError("the save file holds no record")
    return json.loads(raw[start:end + 1].decode("utf-8"))


def write_save_record(data_dir, record):
    """Writes a whole player record (all six keys, in the game's order) into a data folder
    before the game starts, with the checksum file the game keeps beside it, so seeded
    progress and coins load as the game's own save."""
    text = json.dumps(record, separators=(",", ":")).encode("utf-8")
    length, size = len(text), bytearray()
    while True:
        group = length & 0x7F
        length >>= 7
        size.append(group | (0x80 if length else 0))
        if not length:
            break
    os.makedirs(os.path.join(data_dir, "SaveData"), exist_ok=True)
    with open(os.path.join(data_dir, "SaveData", "GameData.txt"), "wb") as f:
        f.write(SAVE_PREFIX + bytes(size) + text + SAVE_END)
    with open(os.path.join(data_dir, "SaveData", "GameData.txt.crc"), "w") as f:
        f.write("%08x\n" % zlib.crc32(text))


class JourneyError(Exception):
    """A step of the journey did not happen; the message says which."""


def missing_tools():
    """Names of the programs a window run needs that are not installed."""
    return [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]


class Display:
    """An Xvfb server on a free display number, stopped on exit."""

    def __init__(self, size="1280x1024x24"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise JourneyError("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Game:
    """The game running in a window on a display, with its log collected line by line."""

    def __init__(self, executable, display, data_dir, extra_args=()):
        env = dict(os.environ, DISPLAY=display.name, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.data_dir = data_dir
        self.lines = []
        self._lock = threading.Condition()
        self.process = subprocess.Popen(
            [executable, "--dev", "--windowed", "--data-dir", data_dir, *extra_args],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, env=env)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.env = env
        self.window = self._find_window()

    def _read(self):
        for line in self.process.stdout:
            with self._lock:
                self.lines.append(line.rstrip("\n"))
                self._lock.notify_all()
        with self._lock:
            self._lock.notify_all()

    def _xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=20)
        if result.returncode != 0:
            raise JourneyError("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def _find_window(self):
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise JourneyError("the game quit before its window opened:\n" + self.log_tail())
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                    "^%s$" % WINDOW_TITLE], env=self.env, capture_output=True,
                                   text=True)
            if found.returncode == 0 and found.stdout.split():
                window = found.stdout.split()[0]
                self._xdotool("windowfocus", "--sync", window)
                return window
            time.sleep(0.1)
        raise JourneyError("no window titled %r" % WINDOW_TITLE)

    # ---- the log ----

    def mark(self):
        """A position in the log; wait_log(after=mark) looks only at later lines."""
        with self._lock:
            return len(self.lines)

    def wait_log(self, pattern, after=0, timeout=20.0):
        """Waits for a log line matching the regular expression; returns its match."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self._lock:
            seen = after
            while True:
                for line in self.lines[seen:]:
                    found = regex.search(line)
                    if found:
                        return found
                seen = len(self.lines)
                left = deadline - time.monotonic()
                if left <= 0 or self.process.poll() is not None:
                    raise JourneyError("no log line matching %r within %.0f s; the log ends:\n%s"
                                       % (pattern, timeout, self.log_tail()))
                self._lock.wait(min(left, 0.2))

    def has_log(self, pattern, after=0):
        regex = re.compile(pattern)
        with self._lock:
            return any(regex.search(line) for line in self.lines[after:])

    def wait_scene(self, name, after=0, timeout=20.0):
        """Waits until the scene is on screen."""
        self.wait_log(r"scene '%s' loaded" % re.escape(name), after, timeout)

    def log_tail(self, count=30):
        with self._lock:
            return "\n".join(self.lines[-count:])

    # ---- input, in design pixels ----

    def to_window(self, x, y):
        """Window pixel of a design point: the design screen is letterboxed into the window."""
        geometry = dict(line.split("=", 1) for line in
                        self._xdotool("getwindowgeometry", "--shell", self.window).split())
        width, height = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        scale = min(width / DESIGN_WIDTH, height / DESIGN_HEIGHT)
        left = (width - DESIGN_WIDTH * scale) / 2
        top = (height - DESIGN_HEIGHT * scale) / 2
        return round(left + x * scale), round(top + (DESIGN_HEIGHT - y) * scale)

    def move(self, x, y):
        wx, wy = self.to_window(x, y)
        self._xdotool("mousemove", "--window", self.window, str(wx), str(wy))

    def click(self, x, y):
        """Presses and releases the left button at a design point, a few frames apart."""
        self.move(x, y)
        time.sleep(0.05)
        self._xdotool("mousedown", "1")
        time.sleep(0.08)
        self._xdotool("mouseup", "1")
        time.sleep(0.05)

    def click_until(self, point, pattern, after=0, timeout=10.0, every=0.4):
        """Clicks at a design point until a log line matches (a button that shows later)."""
        deadline = time.monotonic() + timeout
        while True:
            self.click(*point)
            try:
                return self.wait_log(pattern, after, timeout=every)
            except JourneyError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise

    def drag(self, points, step_seconds=0.03):
        """Draws through the design points with the left button held."""
        self.move(*points[0])
        time.sleep(0.05)
        self._xdotool("mousedown", "1")
        time.sleep(step_seconds)
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            steps = max(1, int(max(abs(x1 - x0), abs(y1 - y0)) / 25))
            for i in range(1, steps + 1):
                self.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)
                time.sleep(step_seconds)
        self._xdotool("mouseup", "1")
        time.sleep(0.05)

    def key(self, name):
        self._xdotool("windowfocus", "--sync", self.window)
        self._xdotool("key", name)

    # ---- what the game left behind ----

    def save_record(self):
        """The player record of the save file (its JSON, read out of the file's frame)."""
        return read_save_record(self.data_dir)

    def analytics_rows(self):
        """The rows of the analytics event table, split into fields."""
        path = os.path.join(self.data_dir, "analytics_events.tsv")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [line.rstrip("\n").split("\t") for line in f][1:]

    def quit(self, timeout=15.0):
        """Asks the game to quit as the desktop does when the player closes it (SDL turns the
        termination signal into its quit event) and waits for it to end."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise JourneyError("the game did not quit within %.0f s" % timeout)
