#!/usr/bin/python3
"""Starts the real game under Xvfb, presses keys like a player and checks screenshots.

Usage: game_window_test.py GAME SOURCE_DIR [SCREENSHOT_DIR]; with SCREENSHOT_DIR the fight's
screenshot is kept there as fight.png, and one of the boss's bullets as bullets.png.
KESTRAVA_SLOW_FILES names the module that makes the start-up slow (built as
tests/libkestrava_slow_files.so; CTest sets it); without it that scenario is skipped."""
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import needs

needs.display_server(window_manager=True)
needs.private_user_folders()  # the games played here keep their replays and records

from PIL import Image, ImageChops, ImageStat
from Xlib import X, display, protocol

from screens import bright_pixels, difference, load_title, title_drift
from xvfb import POLL, FrameCounter, Xserver

GAME, SOURCE_DIR = sys.argv[1], sys.argv[2]
SCREENSHOT_DIR = sys.argv[3] if len(sys.argv) > 3 else None
WIDTH, HEIGHT = 1280, 960
PROMPT_AREA = (500, 915, 780, 940)  # the title's pulsing prompt
FPS_AREA = (0, 0, 70, 18)  # the frame rate, top left
HEADING_AREA = (100, 100, 200, 118)  # the music select's heading
failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        failures.append(message)


class Game:
    started = []

    def __init__(self, xserver, env=None):
        self.x = xserver
        self.log = tempfile.TemporaryFile(mode="a+")  # appends wherever the test last read
        self.process = subprocess.Popen([GAME], cwd=SOURCE_DIR, env=dict(xserver.env, **(env or {})),
                                        stdout=self.log, stderr=subprocess.STDOUT)
        Game.started.append(self)
        started = time.time()
        try:
            self.window = xserver.find_window(self.process)
        except RuntimeError as error:  # say how long it waited, what the game printed, where it is
            raise RuntimeError(f"{error} (after {time.time() - started:.1f} s, load {os.getloadavg()[0]:.1f});"
                               f" the game printed: {self.output()!r}{self.stacks()}") from None
        self.frames = FrameCounter(xserver, self.window)

    def stacks(self):
        if self.process.poll() is not None or not shutil.which("gdb"):
            return ""
        return "; its threads:\n" + subprocess.run(
            ["gdb", "-q", "-batch", "-p", str(self.process.pid), "-ex", "thread apply all bt 20"],
            capture_output=True, text=True, timeout=60).stdout

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.x.env, check=True)

    def press(self, key):
        """Held, then released, each across a few frames: the game reads the keyboard once a
        frame and a press counts once it has seen the key up again."""
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.xdotool("keydown", key)
        self.frames.wait(4)
        self.xdotool("keyup", key)
        self.frames.wait(4)

    def screenshot(self):
        return self.x.screenshot(self.window)

    def wait_for(self, condition, frames):
        """The first screenshot `condition` holds for, and True; the last one and False once
        the game has drawn `frames` frames without it."""
        return self.x.wait_for_picture(self.window, condition, frames)

    def wait_for_title(self):
        """Until the title picture is drawn: the pictures are loaded and the frames run."""
        return self.wait_for(lambda shot: title_shown(shot), frames=600)

    def wait_until_shown(self):
        """Waits until the window is mapped again: a window manager restores it when it gets
        round to it, after xdotool's own wait may already have given up."""
        return self.wait_for_map_state(lambda state: state == X.IsViewable)

    def wait_until_hidden(self):
        return self.wait_for_map_state(lambda state: state != X.IsViewable)

    def wait_for_map_state(self, wanted, timeout=120):
        connection = display.Display(self.x.name)
        try:
            window = connection.create_resource_object("window", self.window)
            deadline = time.time() + timeout
            while not wanted(window.get_attributes().map_state) and time.time() < deadline:
                time.sleep(POLL)
            return wanted(window.get_attributes().map_state)
        finally:
            connection.close()

    def position(self):
        """Where the X server has the window's top-left corner on the screen."""
        connection = display.Display(self.x.name)
        try:
            window = connection.create_resource_object("window", self.window)
            corner = window.translate_coords(connection.screen().root, 0, 0)
            return -corner.x, -corner.y
        finally:
            connection.close()

    def wait_for_position(self, wanted, timeout=120):
        """The window's position once the X server reports `wanted`, or the last one it reported
        when the window manager has not put it there within `timeout` seconds."""
        deadline = time.time() + timeout
        while (where := self.position()) != wanted and time.time() < deadline:
            time.sleep(POLL)
        return where

    def close_window(self):
        # What a window manager sends when the user clicks the close button.
        connection = display.Display(self.x.name)
        window = connection.create_resource_object("window", self.window)
        protocols = connection.intern_atom("WM_PROTOCOLS")
        delete = connection.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        # A round trip before hanging up: the X server drops the requests it has not yet read
        # from a connection that is gone, so a request only flushed is lost on a busy machine.
        connection.sync()
        connection.close()

    def close_and_wait(self, timeout=120):
        """Closes the window once and gives the exit code."""
        self.close_window()
        return self.exit_code(timeout)

    def exit_code(self, timeout=120):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return "still running"


TITLE = load_title(SOURCE_DIR)


def title_shown(shot):
    return shot.size == (WIDTH, HEIGHT) and title_drift(shot, TITLE) < 6


def heading_shown(shot, area=HEADING_AREA):
    return bright_pixels(shot, area) > 40


def text_rows_wider_than(image, pixels):
    """Rows of the music list whose text reaches further right than `pixels`."""
    wide = 0
    for row in range(20):
        top = 150 + 30 * row
        if bright_pixels(image, (100 + pixels, top, 900, top + 16)) > 5:
            wide += 1
    return wide


def title_to_music_select_and_close(xserver):
    game = Game(xserver)
    # The frame rate first shows at frame 121.
    first, rate_shown = game.wait_for(lambda shot: bright_pixels(shot, FPS_AREA) > 20, frames=600)
    # A whole pulse takes 80 frames: look until the prompt has been bright and has changed.
    lit = []

    def pulsed(shot):
        lit.append(bright_pixels(shot, PROMPT_AREA))
        return max(lit) > 40 and len(set(lit)) > 1
    game.wait_for(pulsed, frames=400)
    check(first.size == (WIDTH, HEIGHT), f"window is {WIDTH}x{HEIGHT}: {first.size}")
    check(title_drift(first, TITLE) < 6, "the title picture fills the window")
    check(max(lit) > 40, f"the prompt is drawn and pulses ({len(lit)} looks)")
    check(len(set(lit)) > 1, "the prompt's opacity changes")
    check(rate_shown, "the frame rate shows in the top-left corner")

    # Down and up at once, between two frames: a tap that short must still count.
    game.xdotool("windowfocus", "--sync", str(game.window))
    game.xdotool("key", "--delay", "0", "z")
    select, _ = game.wait_for(heading_shown, frames=300)
    check(title_drift(select, TITLE) > 20, "a quick tap of Z leaves the title picture")
    check(heading_shown(select), "the music select heading is drawn")
    tracks = [name for name in os.listdir(os.path.join(SOURCE_DIR, "PlayList")) if name.lower().endswith(".mp3")]
    check(text_rows_wider_than(select, 80) == len(tracks) > 0,
          f"the {len(tracks)} shipped tracks are listed ({text_rows_wider_than(select, 80)} long rows)")
    check(bright_pixels(select, (50, 150, 75, 166)) > 5, "the marker starts on row 0")
    game.press("Down")
    _, moved = game.wait_for(lambda shot: bright_pixels(shot, (50, 150, 75, 166)) == 0 and
                             bright_pixels(shot, (50, 180, 75, 196)) > 5, frames=300)
    check(moved, "Down moves the marker to row 1")

    code = game.close_and_wait()
    check(code == 0, f"closing the window exits with 0 (got {code})")


def picture_difference(shot, path, centre):
    """Mean colour difference over the opaque pixels of a picture drawn centred at `centre`
    (best of the positions one pixel around it, for sub-pixel placement)."""
    picture = Image.open(os.path.join(SOURCE_DIR, path)).convert("RGBA")
    width, height = picture.size
    opaque = [(x, y, pixel[:3]) for y in range(height) for x in range(width)
              if (pixel := picture.getpixel((x, y)))[3] == 255]
    best = 255.0
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            left, top = int(centre[0] - width / 2) + dx, int(centre[1] - height / 2) + dy
            area = shot.crop((left, top, left + width, top + height)).load()
            total = sum(abs(a - b) for x, y, colour in opaque for a, b in zip(area[x, y], colour))
            best = min(best, total / (3 * len(opaque)))
    return best


def start_a_game(game):
    """From the title to a game on the first shipped track, row 0 of the list."""
    game.wait_for_title()
    game.press("z")
    game.wait_for(heading_shown, frames=300)
    game.press("z")


def title_to_game_shows_boss_player_and_movie(xserver):
    game = Game(xserver)
    start_a_game(game)
    seen = {}

    # Each in a look of its own: the player stands at home from the game's first frame until
    # the boss's first hit, the boss from its arrival on. On a busy machine a look takes
    # longer than the stretch the two share, so one look at both can miss it.
    def player_home(shot):
        seen["player"] = min(picture_difference(shot, f"dat/image/player/body/seishi{i}.png", (640, 768))
                             for i in (1, 2, 3))
        return seen["player"] < 12

    def boss_home(shot):  # it flies in for a second, then waits and fights there
        seen["boss"] = picture_difference(shot, "dat/image/boss/00.png", (640, 199.9))
        return seen["boss"] < 12
    game.wait_for(player_home, frames=600)
    game.wait_for(boss_home, frames=600)
    check(seen.get("boss", 255) < 12, f"the boss stands at its home position (difference {seen.get('boss')})")
    check(seen.get("player", 255) < 12, f"the player stands at the bottom centre (difference {seen.get('player')})")

    background = (60, 300, 400, 640)  # left of the field's middle: neither boss nor player
    later = game.screenshot()
    if os.path.exists(os.path.join(SOURCE_DIR, "dat/movie/nc153131.ogv")):
        lit = bright_pixels(later, background, threshold=3)  # the nebula is dark, but nowhere black
        area = (background[2] - background[0]) * (background[3] - background[1])
        check(lit > area // 2, f"the background movie is drawn ({lit} of {area} pixels lit)")
        _, moves = game.wait_for(lambda shot: max(difference(shot, later, background)) > 0.5, frames=300)
        check(moves, "the background movie moves")
    else:
        print("skip the background movie: dat/movie/nc153131.ogv is not there", flush=True)
        check(bright_pixels(later, background, threshold=1) == 0, "without the movie the background is black")

    if SCREENSHOT_DIR:  # a moment of the fight: the HP gauge up and a stream of shots
        game.xdotool("keydown", "z")
        # Once the fight is on, the gauge's bright dots run round the boss, 135 pixels out.
        ring = [(int(640 + 135 * math.cos(math.radians(a))), int(200 + 135 * math.sin(math.radians(a))))
                for a in range(-80, 81, 10)]
        game.wait_for(lambda shot: sum(shot.convert("L").getpixel(point) >= 150 for point in ring) > len(ring) * 0.6,
                      frames=600)
        game.frames.wait(60)
        game.screenshot().save(os.path.join(SCREENSHOT_DIR, "fight.png"))
        game.xdotool("keyup", "z")

    code = game.close_and_wait()
    check(code == 0, f"closing the window during a game exits with 0 (got {code})")


def title_picture(size):
    return TITLE.resize(size)


def brightest(image, box):
    return max(image.crop(box).convert("L").getdata())


def letterbox_faults(shot):
    """What is wrong with `shot` as the 4:3 title undistorted in its middle, black bars on its
    long sides: an empty list when nothing is."""
    width, height = shot.size
    scale = min(width / WIDTH, height / HEIGHT)
    picture_width, picture_height = int(WIDTH * scale), int(HEIGHT * scale)
    left, top = (width - picture_width) // 2, (height - picture_height) // 2
    picture = shot.crop((left, top, left + picture_width, top + picture_height))
    title = title_picture((picture_width, picture_height))
    inner = (picture_width // 6, picture_height // 10, picture_width * 5 // 6, picture_height * 9 // 10)
    bars = [(0, 0, left - 1, height), (left + picture_width + 1, 0, width, height)] if left > 1 else \
           [(0, 0, width, top - 1), (0, top + picture_height + 1, width, height)]
    faults = []
    if max(difference(picture, title, inner)) >= 12:
        faults.append("the title is undistorted and centred")
    if not all(brightest(shot, bar) < 8 for bar in bars):
        faults.append("the bars beside it are black")
    return faults


def check_letterboxed(shot, what):
    faults = letterbox_faults(shot)
    for part in ("the title is undistorted and centred", "the bars beside it are black"):
        check(part not in faults, f"{what}: {part}")


def bullet_coloured_pixels(image):
    """Pixels in the bullets' saturated colours, in the play field but away from the boss
    (with its HP ring) and from the player's column at the bottom."""
    count = 0
    for y in range(40, 920, 2):
        for x in range(40, 1240, 2):
            if 470 <= x < 810 and y < 370 or 570 <= x < 710 and y >= 680:
                continue
            pixel = image.getpixel((x, y))
            count += max(pixel) >= 230 and min(pixel) <= 130
    return count


def fight_shows_boss_bullets(xserver):
    game = Game(xserver)
    start_a_game(game)  # no fire held, so no shots of the player's own
    before = bullet_coloured_pixels(game.screenshot())  # the boss is still flying in
    most, best = 0, None

    def crowded(shot):
        nonlocal most, best
        seen = bullet_coloured_pixels(shot)
        if seen > most:
            most, best = seen, shot
        return most >= before + 150
    # The track's first long crescendo; without one, the group's level makes every band fire
    # within 1500 frames of the fight.
    game.wait_for(crowded, frames=5400)
    check(most >= before + 150,
          f"boss bullets fly across the field ({most} bullet-coloured samples, {before} before the fight)")
    if SCREENSHOT_DIR and best is not None:
        best.save(os.path.join(SCREENSHOT_DIR, "bullets.png"))
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code()
    check(code == 0, f"SIGTERM during a fight exits with 0 (got {code})")


def resized_window_stretches_the_picture(xserver):
    game = Game(xserver)
    game.wait_for_title()
    game.xdotool("windowsize", "--sync", str(game.window), "640", "480")
    small_title = title_picture((640, 480))

    def stretched(shot):
        return shot.size == (640, 480) and max(difference(shot, small_title, (100, 50, 540, 430))) < 12
    small, _ = game.wait_for(stretched, frames=300)
    check(small.size == (640, 480), f"the window was resized: {small.size}")
    check(stretched(small), "the picture is stretched to the window")
    game.xdotool("windowsize", "--sync", str(game.window), "1000", "500")
    wide, _ = game.wait_for(lambda shot: shot.size == (1000, 500) and not letterbox_faults(shot), frames=300)
    check(wide.size == (1000, 500), f"the window was resized to 2:1: {wide.size}")
    check_letterboxed(wide, "1000x500")
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code()
    check(code == 0, f"SIGTERM on the title screen exits with 0 (got {code})")


def result_text_stays_legible_in_a_small_window(xserver):
    """Shrunk to 640x480 the picture is filtered, not sampled: the result's text keeps its
    strokes as the 1:1 picture scaled down with a good filter shows them."""
    game = Game(xserver)
    game.wait_for_title()
    game.press("z")
    _, opened = game.wait_for(heading_shown, frames=600)
    check(opened, "Z opens the music select")
    game.press("z")  # row 0; no fire and no dodging: the boss's bullets take the lives
    heading, stage = (540, 372, 740, 414), (380, 472, 900, 514)  # "- Result -", "到達ステージは …"

    def shows_result(shot):
        # The darkened box, nothing bright in it above its heading; then the heading's letters.
        return brightest(shot, (350, 300, 930, 368)) < 90 and bright_pixels(shot, heading) > 150
    # Three lives, each lost a few seconds of play apart: counted in frames, not seconds.
    full, lost = game.wait_for(shows_result, frames=20000)
    check(lost, "standing still, the player loses the game and the result shows")
    game.xdotool("windowsize", "--sync", str(game.window), "640", "480")
    small, _ = game.wait_for(
        lambda shot: shot.size == (640, 480) and bright_pixels(shot, (270, 186, 370, 207)) > 30, frames=600)
    check(small.size == (640, 480), f"the window was shrunk: {small.size}")
    if SCREENSHOT_DIR:
        small.save(os.path.join(SCREENSHOT_DIR, "result-640x480.png"))
        full.save(os.path.join(SCREENSHOT_DIR, "result-1280x960.png"))
    reference = full.resize((640, 480), Image.BOX)
    sampled = full.resize((640, 480), Image.NEAREST)  # what a picture scaled without filtering shows
    for what, box in (("heading", heading), ("stage line", stage)):
        half = tuple(v // 2 for v in box)

        def strokes(image):
            return image.crop(half).convert("L")
        shown = ImageStat.Stat(ImageChops.difference(strokes(small), strokes(reference))).mean[0]
        unfiltered = ImageStat.Stat(ImageChops.difference(strokes(sampled), strokes(reference))).mean[0]
        check(shown < 6 and shown < unfiltered / 2,
              f"640x480: the {what}'s strokes are as a good filter gives them (mean difference {shown:.1f};"
              f" {unfiltered:.1f} sampled without filtering)")
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code(30)
    check(code == 0, f"SIGTERM on the result exits with 0 (got {code})")


def full_screen_keys_switch_and_reach_nothing_else(xserver):
    game = Game(xserver)
    shot, _ = game.wait_for_title()
    check(shot.size == (WIDTH, HEIGHT), "the game starts windowed")
    placed = game.position()
    game.press("F11")
    full, _ = game.wait_for(lambda shot: shot.size == xserver.size and not letterbox_faults(shot), frames=300)
    check(full.size == xserver.size, f"F11 fills the {xserver.size} screen: {full.size}")
    check_letterboxed(full, "full screen")

    game.press("z")
    heading = (353, 113, 465, 132)  # the music select heading, at 1080/960 scale
    _, opened = game.wait_for(lambda shot: bright_pixels(shot, heading) > 30, frames=300)
    check(opened, "full screen: Z opens the music select")
    game.press("alt+Return")
    windowed, _ = game.wait_for(lambda shot: shot.size == (WIDTH, HEIGHT) and heading_shown(shot), frames=300)
    check(windowed.size == (WIDTH, HEIGHT), f"Alt+Return goes back to the window: {windowed.size}")
    where = game.wait_for_position(placed)
    check(where == placed, f"Alt+Return puts the window back where it was: {where}, before {placed}")
    # A track picked by that Return would show the game within a frame or two.
    game.frames.wait(30)
    check(heading_shown(game.screenshot()), "Alt+Return picks no track")
    game.press("Return")
    _, picked = game.wait_for(lambda shot: bright_pixels(shot, HEADING_AREA) == 0, frames=300)
    check(picked, "Return alone still picks a track")
    game.press("F11")
    _, full = game.wait_for(lambda shot: shot.size == xserver.size, frames=300)
    check(full, "F11 fills the screen again during a game")
    game.press("F11")
    _, windowed = game.wait_for(lambda shot: shot.size == (WIDTH, HEIGHT), frames=300)
    where = game.wait_for_position(placed)
    check(windowed and where == placed, f"F11 again puts the window back where it was: {where}, before {placed}")

    # Another program destroys the window (not a close request): the game ends as cleanly.
    game.xdotool("windowclose", str(game.window))
    code = game.exit_code()
    check(code == 0, f"a window destroyed by another program during a game exits with 0 (got {code})")
    check("X Error" not in game.output(), f"and without X errors: {game.output()!r}")


def slow_start_up_ends_on_request(xserver):
    """Each picture of dat/ takes a second to open, so loading takes half a minute; a request to
    end, once a few pictures are in, must end the game long before the last of them."""
    slow_files = os.environ.get("KESTRAVA_SLOW_FILES")
    if not slow_files:
        print("skip the slow start-up: KESTRAVA_SLOW_FILES (the preloaded module) is not set", flush=True)
        return

    def slow_game(folder, ms):
        log = os.path.join(folder, "opened")
        # A sanitized build must accept the module ahead of its runtime.
        sanitizer = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
        game = Game(xserver, {"LD_PRELOAD": slow_files, "KESTRAVA_SLOW_FILES_MS": str(ms),
                              "KESTRAVA_SLOW_FILES_LOG": log, "ASAN_OPTIONS": sanitizer})
        return game, lambda: open(log).read().split() if os.path.exists(log) else []

    with tempfile.TemporaryDirectory() as folder:  # what a whole start-up opens, at full speed
        game, opened = slow_game(folder, 0)
        game.wait_for_title()
        total = len(opened())
        game.process.send_signal(signal.SIGTERM)
        game.exit_code()
    requests = (("SIGTERM", lambda game: game.process.send_signal(signal.SIGTERM)),
                ("a close request", lambda game: game.close_window()))
    for what, request in requests:
        with tempfile.TemporaryDirectory() as folder:
            game, opened = slow_game(folder, 1000)
            deadline = time.time() + 120
            while len(opened()) < 3 and game.process.poll() is None and time.time() < deadline:
                time.sleep(POLL)
            before = len(opened())
            requested = time.time()
            request(game)
            code = game.exit_code()
            after = opened()
            check(before >= 3 and code == 0,
                  f"{what} during loading (after {before} files) exits with 0 (got {code})")
            # The main thread stops at the next picture; the thread that reads ahead stops at
            # the exit, so a slow exit lets it open a few more.
            check(len(after) < total,
                  f"{what}: loading stops early ({len(after)} of the {total} files of a start-up opened,"
                  f" {time.time() - requested:.1f} s after the request)")


def window_shrunk_minimised_and_restored(xserver):
    """With a window manager: the window at 1x1, then minimised; the game runs on and its picture
    comes back when the window does. Then SIGTERM on the music select screen."""
    game = Game(xserver)
    game.wait_for_title()

    def prompt_light(shot):
        return ImageStat.Stat(shot.crop(PROMPT_AREA).convert("L")).sum[0]

    def shows_the_running_title(what):
        first, back = game.wait_for_title()
        check(back, f"{what}: the title picture is back ({first.size})")
        # Its light changes every frame; a busy machine only makes the frames come slower.
        _, pulses = game.wait_for(lambda shot: prompt_light(shot) != prompt_light(first), frames=120)
        check(pulses, f"{what}: the prompt still pulses")

    game.xdotool("windowsize", "--sync", str(game.window), "1", "1")
    check(game.frames.wait(30) and game.process.poll() is None, "the game runs on in a 1x1 window")
    game.xdotool("windowsize", "--sync", str(game.window), str(WIDTH), str(HEIGHT))
    shows_the_running_title("after 1x1")

    game.xdotool("windowminimize", "--sync", str(game.window))
    check(game.wait_until_hidden() and game.process.poll() is None, "the game runs on while minimised")
    subprocess.run(["xdotool", "windowactivate", "--sync", str(game.window)], env=xserver.env)
    check(game.wait_until_shown(), "the minimised window is shown again")
    shows_the_running_title("restored")

    game.press("z")
    _, opened = game.wait_for(heading_shown, frames=300)
    check(opened, "Z opens the music select")
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code()
    check(code == 0, f"SIGTERM on the music select screen exits with 0 (got {code})")


def no_display_is_said_not_played_unseen(xserver):
    """With no X server to open, the game must say so and end, not fall back to a driver that
    has no window and run where nobody can see or close it. Nor may the drivers it tries on the
    way speak first: without a runtime folder Wayland's library complains at every try."""
    env = dict(xserver.env)
    for name in ("DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
        env.pop(name, None)
    game = subprocess.run([GAME], cwd=SOURCE_DIR, env=env, capture_output=True, text=True, timeout=120)
    check(game.returncode != 0, f"with no display the game ends with an error code (got {game.returncode})")
    said = game.stderr + game.stdout
    check(said == "kestrava: cannot start video: no display could be opened\n",
          f"with no display the game says so, and nothing else (it printed {said!r})")


def run(scenario, xserver):
    print(f"-- {scenario.__name__}", flush=True)
    try:
        scenario(xserver)
    except Exception as error:  # a scenario that cannot run is a failure, not a crash of the suite
        check(False, f"{scenario.__name__}: {error}")
    finally:
        for game in Game.started:  # never leave a game behind a failed scenario
            if game.process.poll() is None:
                game.process.kill()
                game.process.wait()
            game.frames.close()
            if game.output():
                print("the game printed:\n" + game.output(), end="", flush=True)
        Game.started.clear()


with Xserver() as xserver:
    for scenario in (title_to_music_select_and_close, title_to_game_shows_boss_player_and_movie,
                     fight_shows_boss_bullets, resized_window_stretches_the_picture,
                     result_text_stays_legible_in_a_small_window,
                     slow_start_up_ends_on_request, no_display_is_said_not_played_unseen):
        run(scenario, xserver)
# A screen of another shape than the picture, with a window manager to grant full screen
# and to minimise.
with Xserver(size=(1920, 1080), window_manager=True) as xserver:
    for scenario in (full_screen_keys_switch_and_reach_nothing_else, window_shrunk_minimised_and_restored):
        run(scenario, xserver)

sys.exit(1 if failures else 0)
