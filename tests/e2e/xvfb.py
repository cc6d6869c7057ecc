"""A private X server for end-to-end tests, and what they ask of it."""
import os
import subprocess
import tempfile
import time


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
            time.sleep(1)
        return self

    def __exit__(self, *_):
        if self.manager:
            self.manager.terminate()
            self.manager.wait()
        self.process.terminate()
        self.process.wait()

    def find_window(self, process, title="^Kestrava$", timeout=30):
        """The id of the game's window, once it is shown."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", title], env=self.env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                return int(found[0])
            if process.poll() is not None:
                raise RuntimeError(f"the game exited with {process.returncode} before showing a window")
            time.sleep(0.2)
        raise RuntimeError("no window titled Kestrava appeared")

    def screenshot(self, window):
        from PIL import Image
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            subprocess.run(["import", "-window", str(window), shot.name], env=self.env, check=True)
            return Image.open(shot.name).convert("RGB").copy()
