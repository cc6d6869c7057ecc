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

from PIL import Image, ImageChops, ImageStat
from Xlib import X, display, protocol

from xvfb import Xserver

GAME, SOURCE_DIR = sys.argv[1], sys.argv[2]
SCREENSHOT_DIR = sys.argv[3] if len(sys.argv) > 3 else None
WIDTH, HEIGHT = 1280, 960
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

    def press(self, key, hold=0.12):
        # Held across a few frames: the game reads the keyboard once a frame.
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.xdotool("keydown", key)
        time.sleep(hold)
        self.xdotool("keyup", key)
        time.sleep(hold)

    def screenshot(self):
        return self.x.screenshot(self.window)

    def wait_until_shown(self, timeout=5):
        """Waits until the window is mapped again: a window manager restores it when it gets
        round to it, after xdotool's own wait may already have given up."""
        connection = display.Display(self.x.name)
        try:
            window = connection.create_resource_object("window", self.window)
            deadline = time.time() + timeout
            while window.get_attributes().map_state != X.IsViewable and time.time() < deadline:
                time.sleep(0.1)
            return window.get_attributes().map_state == X.IsViewable
        finally:
            connection.close()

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

    def close_and_wait(self, timeout=15):
        """Closes the window once and gives the exit code."""
        self.close_window()
        return self.exit_code(timeout)

    def exit_code(self, timeout=10):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return "still running"


def bright_pixels(image, box, threshold=200):
    region = image.crop(box).convert("L")
    return sum(1 for value in region.getdata() if value >= threshold)


def difference(image, reference, box):
    return ImageStat.Stat(ImageChops.difference(image.crop(box), reference.crop(box))).mean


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
    title = Image.open(os.path.join(SOURCE_DIR, "dat/image/board/title.png")).convert("RGB")
    # The frame rate first shows at frame 121: 2 s at full speed, longer on a busy machine.
    deadline = time.time() + 30
    while True:
        time.sleep(1)
        shots = [game.screenshot()]
        if bright_pixels(shots[0], (0, 0, 70, 18)) > 20 or time.time() > deadline:
            break
    prompt_area = (500, 915, 780, 940)
    # A whole pulse takes 80 frames; on a busy machine frames come slower, so look for longer.
    deadline = time.time() + 8
    while time.time() < deadline:
        time.sleep(0.25)
        shots.append(game.screenshot())
        lit = [bright_pixels(shot, prompt_area) for shot in shots]
        if len(shots) > 6 and max(lit) > 40 and len(set(lit)) > 1:
            break
    first = shots[0]
    check(first.size == (WIDTH, HEIGHT), f"window is {WIDTH}x{HEIGHT}: {first.size}")
    picture_area = (200, 100, 1080, 860)
    check(max(difference(first, title, picture_area)) < 6, "the title picture fills the window")
    check(max(bright_pixels(shot, prompt_area) for shot in shots) > 40, "the prompt is drawn and pulses")
    check(len({bright_pixels(shot, prompt_area) for shot in shots}) > 1, "the prompt's opacity changes")
    check(bright_pixels(first, (0, 0, 70, 18)) > 20, "the frame rate shows in the top-left corner")

    # Down and up at once, between two frames: a tap that short must still count.
    game.xdotool("windowfocus", "--sync", str(game.window))
    game.xdotool("key", "--delay", "0", "z")
    time.sleep(1)
    select = game.screenshot()
    check(max(difference(select, title, picture_area)) > 20, "a quick tap of Z leaves the title picture")
    check(bright_pixels(select, (100, 100, 200, 118)) > 40, "the music select heading is drawn")
    tracks = [name for name in os.listdir(os.path.join(SOURCE_DIR, "PlayList")) if name.lower().endswith(".mp3")]
    check(text_rows_wider_than(select, 80) == len(tracks) > 0,
          f"the {len(tracks)} shipped tracks are listed ({text_rows_wider_than(select, 80)} long rows)")
    check(bright_pixels(select, (50, 150, 75, 166)) > 5, "the marker starts on row 0")
    game.press("Down")
    moved = game.screenshot()
    check(bright_pixels(moved, (50, 150, 75, 166)) == 0 and bright_pixels(moved, (50, 180, 75, 196)) > 5,
          "Down moves the marker to row 1")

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


def title_to_game_shows_boss_player_and_movie(xserver):
    game = Game(xserver)
    time.sleep(1)
    # Held long enough for a frame to see them even when a busy machine draws only a few a second.
    game.press("z", hold=0.6)
    game.press("z", hold=0.6)  # row 0: the first shipped track
    boss = player = None
    deadline = time.time() + 20  # generous: a loaded machine may draw far fewer than 60 frames a second
    while time.time() < deadline:  # the boss flies in for a second, then waits at home
        shot = game.screenshot()
        boss = picture_difference(shot, "dat/image/boss/00.png", (640, 199.9))
        player = min(picture_difference(shot, f"dat/image/player/body/seishi{i}.png", (640, 768)) for i in (1, 2, 3))
        if boss < 12 and player < 12:
            break
        time.sleep(0.3)
    check(boss is not None and boss < 12, f"the boss stands at its home position (difference {boss})")
    check(player is not None and player < 12, f"the player stands at the bottom centre (difference {player})")

    background = (60, 300, 400, 640)  # left of the field's middle: neither boss nor player
    later = game.screenshot()
    if os.path.exists(os.path.join(SOURCE_DIR, "dat/movie/nc153131.ogv")):
        lit = bright_pixels(later, background, threshold=3)  # the nebula is dark, but nowhere black
        area = (background[2] - background[0]) * (background[3] - background[1])
        check(lit > area // 2, f"the background movie is drawn ({lit} of {area} pixels lit)")
        time.sleep(1.5)
        check(max(difference(game.screenshot(), later, background)) > 0.5, "the background movie moves")
    else:
        print("skip the background movie: dat/movie/nc153131.ogv is not there", flush=True)
        check(bright_pixels(later, background, threshold=1) == 0, "without the movie the background is black")

    if SCREENSHOT_DIR:  # a moment of the fight: the HP gauge up and a stream of shots
        game.xdotool("keydown", "z")
        deadline = time.time() + 60
        # Once the fight is on, the gauge's bright dots run round the boss, 135 pixels out.
        ring = [(int(640 + 135 * math.cos(math.radians(a))), int(200 + 135 * math.sin(math.radians(a))))
                for a in range(-80, 81, 10)]
        while time.time() < deadline:
            grey = game.screenshot().convert("L")
            if sum(grey.getpixel(point) >= 150 for point in ring) > len(ring) * 0.6:
                break
            time.sleep(0.5)
        time.sleep(1)
        game.screenshot().save(os.path.join(SCREENSHOT_DIR, "fight.png"))
        game.xdotool("keyup", "z")

    code = game.close_and_wait()
    check(code == 0, f"closing the window during a game exits with 0 (got {code})")


def title_picture(size):
    return Image.open(os.path.join(SOURCE_DIR, "dat/image/board/title.png")).convert("RGB").resize(size)


def brightest(image, box):
    return max(image.crop(box).convert("L").getdata())


def check_letterboxed(shot, what):
    """The 4:3 title undistorted in the middle of `shot`, black bars on its long sides."""
    width, height = shot.size
    scale = min(width / WIDTH, height / HEIGHT)
    picture_width, picture_height = int(WIDTH * scale), int(HEIGHT * scale)
    left, top = (width - picture_width) // 2, (height - picture_height) // 2
    picture = shot.crop((left, top, left + picture_width, top + picture_height))
    title = title_picture((picture_width, picture_height))
    inner = (picture_width // 6, picture_height // 10, picture_width * 5 // 6, picture_height * 9 // 10)
    check(max(difference(picture, title, inner)) < 12, f"{what}: the title is undistorted and centred")
    bars = [(0, 0, left - 1, height), (left + picture_width + 1, 0, width, height)] if left > 1 else \
           [(0, 0, width, top - 1), (0, top + picture_height + 1, width, height)]
    check(all(brightest(shot, bar) < 8 for bar in bars), f"{what}: the bars beside it are black")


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
    time.sleep(1)
    game.press("z", hold=0.6)
    game.press("z", hold=0.6)  # row 0: the first shipped track; no fire held, so no shots of the player's own
    before = bullet_coloured_pixels(game.screenshot())  # the boss is still flying in
    most, best = 0, None
    deadline = time.time() + 90  # the track's first long crescendo; a loaded machine draws few frames
    while time.time() < deadline and most < before + 150:
        shot = game.screenshot()
        seen = bullet_coloured_pixels(shot)
        if seen > most:
            most, best = seen, shot
        time.sleep(0.3)
    check(most >= before + 150,
          f"boss bullets fly across the field ({most} bullet-coloured samples, {before} before the fight)")
    if SCREENSHOT_DIR and best is not None:
        best.save(os.path.join(SCREENSHOT_DIR, "bullets.png"))
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code(30)  # a crowded frame takes long to draw on a loaded machine
    check(code == 0, f"SIGTERM during a fight exits with 0 (got {code})")


def resized_window_stretches_the_picture(xserver):
    game = Game(xserver)
    time.sleep(1)
    game.xdotool("windowsize", "--sync", str(game.window), "640", "480")
    time.sleep(0.5)
    small = game.screenshot()
    check(small.size == (640, 480), f"the window was resized: {small.size}")
    check(max(difference(small, title_picture((640, 480)), (100, 50, 540, 430))) < 12,
          "the picture is stretched to the window")
    game.xdotool("windowsize", "--sync", str(game.window), "1000", "500")
    time.sleep(0.5)
    wide = game.screenshot()
    check(wide.size == (1000, 500), f"the window was resized to 2:1: {wide.size}")
    check_letterboxed(wide, "1000x500")
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code()
    check(code == 0, f"SIGTERM on the title screen exits with 0 (got {code})")


def result_text_stays_legible_in_a_small_window(xserver):
    """Shrunk to 640x480 the picture is filtered, not sampled: the result's text keeps its
    strokes as the 1:1 picture scaled down with a good filter shows them."""
    game = Game(xserver)
    time.sleep(1)
    game.press("z", hold=0.6)
    game.press("z", hold=0.6)  # row 0; no fire and no dodging: the boss's bullets take the lives
    heading, stage = (540, 372, 740, 414), (380, 472, 900, 514)  # "- Result -", "到達ステージは …"

    def shows_result(shot):
        # The darkened box, nothing bright in it above its heading; then the heading's letters.
        return brightest(shot, (350, 300, 930, 368)) < 90 and bright_pixels(shot, heading) > 150
    deadline = time.time() + 240  # three lives, each lost a few seconds apart on a busy machine
    full = game.screenshot()
    while not shows_result(full) and time.time() < deadline:
        time.sleep(1)
        full = game.screenshot()
    check(shows_result(full), "standing still, the player loses the game and the result shows")
    game.xdotool("windowsize", "--sync", str(game.window), "640", "480")
    deadline = time.time() + 10
    small = game.screenshot()
    while (small.size != (640, 480) or bright_pixels(small, (270, 186, 370, 207)) < 30) and time.time() < deadline:
        time.sleep(0.2)
        small = game.screenshot()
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
    time.sleep(1)
    check(game.screenshot().size == (WIDTH, HEIGHT), "the game starts windowed")
    game.press("F11")
    time.sleep(0.5)
    full = game.screenshot()
    check(full.size == xserver.size, f"F11 fills the {xserver.size} screen: {full.size}")
    check_letterboxed(full, "full screen")

    game.press("z")
    time.sleep(0.3)
    heading = (353, 113, 465, 132)  # the music select heading, at 1080/960 scale
    check(bright_pixels(game.screenshot(), heading) > 30, "full screen: Z opens the music select")
    game.press("alt+Return")
    time.sleep(0.5)
    windowed = game.screenshot()
    check(windowed.size == (WIDTH, HEIGHT), f"Alt+Return goes back to the window: {windowed.size}")
    check(bright_pixels(windowed, (100, 100, 200, 118)) > 40, "Alt+Return picks no track")
    game.press("Return")
    time.sleep(1)
    check(bright_pixels(game.screenshot(), (100, 100, 200, 118)) == 0, "Return alone still picks a track")

    # Another program destroys the window (not a close request): the game ends as cleanly.
    game.xdotool("windowclose", str(game.window))
    code = game.exit_code(15)
    check(code == 0, f"a window destroyed by another program during a game exits with 0 (got {code})")
    check("X Error" not in game.output(), f"and without X errors: {game.output()!r}")


def slow_start_up_ends_on_request(xserver):
    """Each picture of dat/ takes 0.3 s to open, so loading takes about ten seconds; a request to
    end, once a few pictures are in, must stop it before the next picture."""
    slow_files = os.environ.get("KESTRAVA_SLOW_FILES")
    if not slow_files:
        print("skip the slow start-up: KESTRAVA_SLOW_FILES (the preloaded module) is not set", flush=True)
        return
    requests = (("SIGTERM", lambda game: game.process.send_signal(signal.SIGTERM)),
                ("a close request", lambda game: game.close_window()))
    for what, request in requests:
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "opened")
            # A sanitized build must accept the module ahead of its runtime.
            sanitizer = os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
            game = Game(xserver, {"LD_PRELOAD": slow_files, "KESTRAVA_SLOW_FILES_MS": "300",
                                  "KESTRAVA_SLOW_FILES_LOG": log, "ASAN_OPTIONS": sanitizer})

            def opened():
                return open(log).read().split() if os.path.exists(log) else []
            deadline = time.time() + 30
            while len(opened()) < 3 and game.process.poll() is None and time.time() < deadline:
                time.sleep(0.05)
            before = len(opened())
            requested = time.time()
            request(game)
            code = game.exit_code(15)
            after = opened()
            check(before >= 3 and code == 0,
                  f"{what} during loading (after {before} files) exits with 0 (got {code})")
            check(len(after) <= before + 1,
                  f"{what}: loading stops at the next picture ({len(after)} files opened in all,"
                  f" {time.time() - requested:.1f} s after the request)")


def window_shrunk_minimised_and_restored(xserver):
    """With a window manager: the window at 1x1, then minimised; the game runs on and its picture
    comes back when the window does. Then SIGTERM on the music select screen."""
    game = Game(xserver)
    time.sleep(1)
    title = title_picture((WIDTH, HEIGHT))
    picture_area = (200, 100, 1080, 860)
    prompt_area = (500, 915, 780, 940)

    def prompt_light(shot):
        return ImageStat.Stat(shot.crop(prompt_area).convert("L")).sum[0]

    def shows_the_running_title(what):
        first = game.screenshot()
        check(first.size == (WIDTH, HEIGHT) and max(difference(first, title, picture_area)) < 6,
              f"{what}: the title picture is back ({first.size})")
        # Its light changes every frame; a busy machine only makes the frames come slower.
        deadline = time.time() + 8
        pulses = False
        while not pulses and time.time() < deadline:
            time.sleep(0.2)
            pulses = prompt_light(game.screenshot()) != prompt_light(first)
        check(pulses, f"{what}: the prompt still pulses")

    game.xdotool("windowsize", "--sync", str(game.window), "1", "1")
    time.sleep(1)
    check(game.process.poll() is None, "the game runs on in a 1x1 window")
    game.xdotool("windowsize", "--sync", str(game.window), str(WIDTH), str(HEIGHT))
    time.sleep(0.5)
    shows_the_running_title("after 1x1")

    game.xdotool("windowminimize", "--sync", str(game.window))
    time.sleep(1)
    check(game.process.poll() is None, "the game runs on while minimised")
    subprocess.run(["xdotool", "windowactivate", "--sync", str(game.window)], env=xserver.env)
    check(game.wait_until_shown(), "the minimised window is shown again")
    time.sleep(0.5)
    shows_the_running_title("restored")

    game.press("z")
    time.sleep(0.5)
    check(bright_pixels(game.screenshot(), (100, 100, 200, 118)) > 40, "Z opens the music select")
    game.process.send_signal(signal.SIGTERM)
    code = game.exit_code()
    check(code == 0, f"SIGTERM on the music select screen exits with 0 (got {code})")


def no_display_is_said_not_played_unseen(xserver):
    """With no X server to open, the game must say so and end, not fall back to a driver that
    has no window and run where nobody can see or close it."""
    env = dict(xserver.env, DISPLAY=":4242")
    env.pop("SDL_VIDEODRIVER", None)
    game = subprocess.run([GAME], cwd=SOURCE_DIR, env=env, capture_output=True, text=True, timeout=30)
    check(game.returncode != 0, f"with no display the game ends with an error code (got {game.returncode})")
    check("no display could be opened" in game.stderr + game.stdout,
          f"with no display the game says so (it printed {game.stderr + game.stdout!r})")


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
