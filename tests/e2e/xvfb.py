"""A private X server for end-to-end tests, and what they ask of it.

Nothing here waits a fixed time for the game: a busy machine draws its frames slower, so every
wait is for something the game shows (a window, a picture, a number of frames drawn), with a
generous deadline that only a game that stopped drawing reaches."""
import os
import subprocess
import tempfile
import time

from Xlib import X, display
from Xlib.ext import damage

POLL = 0.1  # how often a wait looks again: not a wait for the game


class Xserver:
    def __init__(self, size=(1280, 960), window_manager=False):
        self.size = size
        self.window_manager = window_manager  # full screen needs one to grant it

    def __enter__(self):
        read_end, write_end = os.pipe()
        width, height = self.size
        self.process = subprocess.Popen(
            # -noreset: a server that resets as its last client leaves (a window search, say)
            # drops a game connecting at that moment.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.name, SDL_AUDIODRIVER="dummy")
        self.manager = None
        if self.window_manager:
            self.manager = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            self.wait_for_window_manager()
        return self

    def __exit__(self, *_):
        if self.manager:
            self.manager.terminate()
            self.manager.wait()
        self.process.terminate()
        self.process.wait()

    def wait_for_window_manager(self, timeout=120):
        """Until the window manager has announced itself on the root window."""
        connection = display.Display(self.name)
        try:
            root = connection.screen().root
            check = connection.intern_atom("_NET_SUPPORTING_WM_CHECK")
            deadline = time.time() + timeout
            while root.get_full_property(check, X.AnyPropertyType) is None:
                if time.time() > deadline or self.manager.poll() is not None:
                    raise RuntimeError("the window manager did not start")
                time.sleep(POLL)
        finally:
            connection.close()

    def find_window(self, process, title="^Kestrava$", timeout=120):
        """The id of the game's window, once it is shown."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", title], env=self.env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                return int(found[0])
            if process.poll() is not None:
                raise RuntimeError(f"the game exited with {process.returncode} before showing a window")
            time.sleep(POLL)
        raise RuntimeError("no window titled Kestrava appeared")

    def screenshot(self, window):
        from PIL import Image
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            subprocess.run(["import", "-window", str(window), shot.name], env=self.env, check=True)
            return Image.open(shot.name).convert("RGB").copy()

    def wait_for_picture(self, window, condition, frames, timeout=600):
        """Screenshots of `window` until `condition` holds for one, for at most `frames` frames
        drawn (or `timeout` seconds, should the game stop drawing). Gives that screenshot and
        True, or the last one and False."""
        counter = FrameCounter(self, window)
        try:
            deadline = time.time() + timeout
            while True:
                shot = self.screenshot(window)
                if condition(shot):
                    return shot, True
                if counter.count() >= frames or time.time() > deadline:
                    return shot, False
                time.sleep(POLL)
        finally:
            counter.close()


class FrameCounter:
    """Frames drawn into a window since the counter was made: the X server reports each time
    something is drawn into it (the DAMAGE extension), which for the game is once a frame. A
    burst of drawing between two looks counts once, so the count never runs ahead of the game."""

    def __init__(self, xserver, window):
        self.connection = display.Display(xserver.name)
        self.connection.set_error_handler(lambda *_: None)  # the window may go at any time
        self.connection.damage_query_version()  # the server ignores a client that has not asked
        self.damage = self.connection.create_resource_object("window", window).damage_create(
            damage.DamageReportNonEmpty)
        self.connection.flush()
        self.drawn = 0

    def count(self):
        while self.connection.pending_events():
            if self.connection.next_event().type == self.connection.extension_event.DamageNotify:
                self.drawn += 1
                self.connection.damage_subtract(self.damage)  # report the next drawing again
        self.connection.flush()
        return self.drawn

    def wait(self, frames, timeout=300):
        """Until `frames` more frames were drawn; False if the game stopped drawing first."""
        target = self.count() + frames
        deadline = time.time() + timeout
        while self.count() < target:
            if time.time() > deadline:
                return False
            time.sleep(POLL / 4)
        return True

    def close(self):
        self.connection.close()
