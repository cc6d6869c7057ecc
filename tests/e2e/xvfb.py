"""A private X server for end-to-end tests."""
import os
import subprocess


class Xserver:
    def __init__(self, width=1280, height=960):
        self.size = f"{width}x{height}x24"

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.size, "-nolisten", "tcp"],
            pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            self.name = ":" + pipe.readline().strip()
        self.env = dict(os.environ, DISPLAY=self.name, SDL_AUDIODRIVER="dummy")
        return self

    def __exit__(self, *_):
        self.process.terminate()
        self.process.wait()

    def find_window(self, process, title="^Kestrava$", timeout=30):
        """The id of the game's window, once it is shown."""
        import time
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
        import tempfile
        from PIL import Image
        with tempfile.NamedTemporaryFile(suffix=".png") as shot:
            subprocess.run(["import", "-window", str(window), shot.name], env=self.env, check=True)
            return Image.open(shot.name).convert("RGB").copy()
