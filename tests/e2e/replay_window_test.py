#!/usr/bin/python3
"""A game played in the window is kept as a replay and as its track's record; the replay plays
back exactly in the window and headless; the record shows in the music select.

Usage: replay_window_test.py GAME SIM SOURCE_DIR [SCREENSHOT_DIR]; with SCREENSHOT_DIR the music
select with the record is kept there as music-select-records.png, and the replay viewer at 4x as
replay-viewer.png."""
import glob
import os
import re
import subprocess
import sys
import tempfile

import needs

needs.display_server()

from PIL import ImageStat

from screens import bright_pixels, load_title, title_drift
from xvfb import FrameCounter, Xserver

GAME, SIM, SOURCE_DIR = sys.argv[1], sys.argv[2], sys.argv[3]
SCREENSHOT_DIR = sys.argv[4] if len(sys.argv) > 4 else None
TRACK = "03 Overdrive Bloom.mp3"  # the boss takes every life in its first stage: a short game
failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        failures.append(message)


def shows_result(shot):
    """The result box: its darkened top band, and the white "- Result -" heading in it."""
    band = ImageStat.Stat(shot.crop((350, 290, 930, 370)).convert("L")).mean[0]
    return band < 60 and bright_pixels(shot, (540, 380, 740, 414)) > 100


TITLE = load_title(SOURCE_DIR)


def shows_title(shot):
    """The title picture: the pictures are loaded and the frames run."""
    return shot.size == TITLE.size and title_drift(shot, TITLE) < 6


def shows_list(shot):
    """The music select's heading."""
    return bright_pixels(shot, (100, 100, 200, 118)) > 40


OVERLAY = (1000, 6, 1274, 28)  # the replay viewer's line: time, stage, speed


def record_shown(shot):
    """Something lit at the end of row 2, where its record goes."""
    return bright_pixels(shot, (650, 210, 745, 226)) > 20


class Window:
    def __init__(self, xserver, args, env):
        self.x = xserver
        self.log = tempfile.TemporaryFile(mode="a+")
        self.err = tempfile.TemporaryFile(mode="a+")
        self.process = subprocess.Popen([GAME, *args], cwd=SOURCE_DIR, env=dict(xserver.env, **env),
                                        stdout=self.log, stderr=self.err)
        self.window = xserver.find_window(self.process)
        self.frames = FrameCounter(xserver, self.window)

    def output(self, stream=None):
        stream = stream or self.log
        stream.seek(0)
        return stream.read()

    def press(self, key):
        # Held, then released, each across a few frames: the game reads the keyboard once a frame.
        subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window)], env=self.x.env)
        subprocess.run(["xdotool", "keydown", key], env=self.x.env, check=True)
        self.frames.wait(4)
        subprocess.run(["xdotool", "keyup", key], env=self.x.env, check=True)
        self.frames.wait(4)

    def screenshot(self):
        return self.x.screenshot(self.window)

    def wait_for(self, condition, frames):
        """The first screenshot `condition` holds for within `frames` frames drawn, or None."""
        if self.process.poll() is not None:
            return None
        shot, found = self.x.wait_for_picture(self.window, condition, frames)
        return shot if found else None

    def exit_code(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return "still running"

    def close(self):
        subprocess.run(["xdotool", "windowclose", str(self.window)], env=self.x.env)
        return self.exit_code()


def files_under(folder):
    return sorted(os.path.relpath(path, folder) for path in glob.glob(os.path.join(folder, "**"), recursive=True))


def main():
    with tempfile.TemporaryDirectory() as data, Xserver() as xserver:
        env = {"XDG_DATA_HOME": data}
        replays = os.path.join(data, "kestrava", "replays")

        print("-- a game in the window, its replay and its record kept", flush=True)
        game = Window(xserver, [], env)
        try:
            check(game.wait_for(shows_title, 600) is not None, "the title shows")
            game.press("z")  # the title
            check(game.wait_for(shows_list, 600) is not None, "the music select shows")
            game.press("Down")
            game.press("Down")
            game.press("z")  # row 2
            # Every life lost in the first stage, counted in frames, not seconds; the replay is
            # written as the result shows.
            result = game.wait_for(lambda shot: shows_result(shot) and glob.glob(os.path.join(replays, "*.kreplay")),
                                   20000)
            check(result is not None, "the result box shows")
            kept = glob.glob(os.path.join(replays, "*.kreplay"))
            check(len(kept) == 1, f"the finished game's replay is kept ({kept})")
            if not kept:
                return
            replay = kept[0]
            name = os.path.basename(replay)
            print(f"the replay takes {os.path.getsize(replay)} bytes", flush=True)
            check(re.fullmatch(r"\d{4}-\d\d-\d\d \d\d-\d\d-\d\d 03 Overdrive Bloom \[record\]\.kreplay", name)
                  is not None, f"it is named by date, time and track, and set the track's record: {name!r}")
            with open(os.path.join(data, "kestrava", "records.txt")) as records:
                lines = [line for line in records.read().splitlines() if line and not line.startswith("#")]
            check(len(lines) == 1 and lines[0].endswith("\t" + TRACK), f"the track has its record: {lines}")
            best = lines[0].split("\t")[1] if lines else "?"

            game.press("z")  # back to the title
            game.press("z")  # the music select
            select = game.wait_for(lambda shot: shows_list(shot) and record_shown(shot), 600) or game.screenshot()
            record_at = [bright_pixels(select, (650, 150 + 30 * row, 745, 166 + 30 * row)) for row in range(4)]
            check(record_at[2] > 20 and record_at[0] == record_at[1] == record_at[3] == 0,
                  f"the record shows at the end of the track's row only (lit pixels per row: {record_at})")
            if SCREENSHOT_DIR:
                select.save(os.path.join(SCREENSHOT_DIR, "music-select-records.png"))
            code = game.close()
            check(code == 0, f"closing the window exits with 0 (got {code})")
        finally:
            if game.process.poll() is None:
                game.process.kill()
            print("the game printed:\n" + game.output() + game.output(game.err), end="", flush=True)

        before = {path: open(os.path.join(data, path), "rb").read() for path in files_under(data)
                  if os.path.isfile(os.path.join(data, path))}

        print("-- the same game again, headless", flush=True)
        sim = subprocess.run([SIM, "--replay", replay], cwd=SOURCE_DIR, capture_output=True, text=True,
                             env=dict(os.environ, XDG_DATA_HOME=data), timeout=600)
        print(sim.stdout + sim.stderr, end="", flush=True)
        check(sim.returncode == 0 and "replay: the game matches the recording" in sim.stdout,
              f"kestrava-sim --replay plays it exactly (exit {sim.returncode})")
        check(f"stage reached: {best}\n" in sim.stdout.replace("PERFECT", "Lv10"),
              f"to the stage of the record ({best})")

        print("-- the same game again, in the window", flush=True)
        again = Window(xserver, ["--replay", replay], env)
        try:
            # The viewer's line at the top right; Right twice makes it 4x, and the checks still
            # see every frame.
            viewer = again.wait_for(lambda shot: bright_pixels(shot, OVERLAY) > 30, 600)
            check(viewer is not None, "the viewer's line shows at the top right")
            again.press("Right")
            again.press("Right")
            fight = again.wait_for(lambda shot: bright_pixels(shot, OVERLAY) > 30, 600)
            if SCREENSHOT_DIR and fight is not None:
                fight.save(os.path.join(SCREENSHOT_DIR, "replay-viewer.png"))
            result = again.wait_for(shows_result, 20000)
            check(result is not None, "the replay in the window reaches the result screen")
            code = again.exit_code(60)
            check(code == 0, f"and returns to the shell with 0 (got {code})")
            check("the game matches the recording" in again.output(),
                  f"having matched the recording: {again.output()!r} {again.output(again.err)!r}")
        finally:
            if again.process.poll() is None:
                again.process.kill()
        after = {path: open(os.path.join(data, path), "rb").read() for path in files_under(data)
                 if os.path.isfile(os.path.join(data, path))}
        check(after == before, "playing a replay writes nothing")


main()
sys.exit(1 if failures else 0)
