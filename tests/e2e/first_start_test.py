#!/usr/bin/python3
"""What a new player sees at the first start: on a screen smaller than the game's window and
its frame, a window that fits, title bar included, with the whole 4:3 picture in it; and,
without a sound device, one line on stderr about it and nothing from the libraries.

Usage: first_start_test.py GAME SOURCE_DIR [SCREENSHOT_DIR]; with SCREENSHOT_DIR the
1366x768 screen is kept there as small-screen-1366x768.png."""
import os
import signal
import subprocess
import sys
import tempfile

import needs

needs.display_server(window_manager=True)
needs.private_user_folders()

from Xlib import X, display

from screens import difference, load_title
from xvfb import FrameCounter, Xserver

GAME, SOURCE_DIR = sys.argv[1], sys.argv[2]
SCREENSHOT_DIR = sys.argv[3] if len(sys.argv) > 3 else None
TITLE = load_title(SOURCE_DIR)
failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        failures.append(message)


def start(xserver, env=None):
    log = tempfile.TemporaryFile(mode="w+")
    env = dict(xserver.env, **(env or {}))
    process = subprocess.Popen([GAME], cwd=SOURCE_DIR, env=env, stdout=log, stderr=subprocess.STDOUT)
    return process, log, xserver.find_window(process)


def stop(process, log):
    """SIGTERM, then what the game printed; a game that does not end is killed."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(120)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    log.seek(0)
    return log.read()


def frame_extents(xserver, window):
    """The window manager's frame around `window` (left, right, top, bottom), and where the
    window's inside is on the screen and how big, once the manager has framed it."""
    connection = display.Display(xserver.name)
    try:
        client = connection.create_resource_object("window", window)
        atom = connection.intern_atom("_NET_FRAME_EXTENTS")
        extents = client.get_full_property(atom, X.AnyPropertyType)
        corner = client.translate_coords(connection.screen().root, 0, 0)
        geometry = client.get_geometry()
        return (tuple(extents.value) if extents else None), (-corner.x, -corner.y), \
            (geometry.width, geometry.height)
    finally:
        connection.close()


def title_fills(shot):
    """The title picture over the whole window, undistorted: no bars, no cut."""
    reference = TITLE.resize(shot.size)
    width, height = shot.size
    inner = (width // 6, height // 10, width * 5 // 6, height * 9 // 10)
    return max(difference(shot, reference, inner)) < 12


def window_fits_the_screen(size):
    what = f"{size[0]}x{size[1]}"
    with Xserver(size=size, window_manager=True) as xserver:
        process, log, window = start(xserver)
        try:
            counter = FrameCounter(xserver, window)
            check(counter.wait(30), f"{what}: the game draws its frames")  # placed by now
            counter.close()
            extents, (x, y), (width, height) = frame_extents(xserver, window)
            check(extents is not None, f"{what}: the window manager framed the window ({extents})")
            left, right, top, bottom = extents or (0, 0, 0, 0)
            on_screen = x - left >= 0 and y - top >= 0 and x + width + right <= size[0] and \
                y + height + bottom <= size[1]
            check(on_screen, f"{what}: the window, title bar included, is on the screen "
                             f"({width}x{height} at {x},{y}, frame {extents})")
            room = (size[0] - left - right, size[1] - top - bottom)
            fits = width <= room[0] and height <= room[1]
            check(width * 3 == height * 4 and fits and (room[0] - width < 4 or room[1] - height < 3),
                  f"{what}: the window is 4:3 and as large as the screen lets it be ({width}x{height}"
                  f" in {room[0]}x{room[1]})")
            gaps = (x - left, size[0] - (x + width + right), y - top, size[1] - (y + height + bottom))
            check(abs(gaps[0] - gaps[1]) <= 1 and abs(gaps[2] - gaps[3]) <= 1,
                  f"{what}: centred (gaps left, right, top, bottom: {gaps})")
            if not on_screen:
                return  # a screenshot of a window past the screen's edge is not to be had
            shot, shown = xserver.wait_for_picture(window, title_fills, frames=600)
            check(shown and shot.size == (width, height),
                  f"{what}: the whole title picture fills the window ({shot.size})")
            if SCREENSHOT_DIR and size == (1366, 768):
                subprocess.run(["import", "-window", "root",
                                os.path.join(SCREENSHOT_DIR, "small-screen-1366x768.png")],
                               env=xserver.env, check=True)
        finally:
            output = stop(process, log)
        check(process.returncode == 0, f"{what}: SIGTERM ends it with 0 (got {process.returncode});"
                                       f" it printed {output!r}")


def no_sound_device_says_one_line():
    """No sound server, and ALSA told to use a card that is not there, as on a machine without
    one: every driver SDL tries fails. Starting a game opens the sound."""
    with Xserver() as xserver, tempfile.TemporaryDirectory() as folder:
        xserver.env.pop("SDL_AUDIODRIVER")  # SDL tries the real drivers, as for a player
        none = "kestrava-no-such-card"
        process, log, window = start(xserver, {
            "ALSA_CARD": none, "ALSA_PCM_CARD": none, "ALSA_CTL_CARD": none,
            "PULSE_SERVER": f"unix:{folder}/none", "PIPEWIRE_REMOTE": f"{folder}/none",
            "XDG_RUNTIME_DIR": folder})
        try:
            shot, shown = xserver.wait_for_picture(window, title_fills, frames=600)
            check(shown, "without sound the title shows")
            for _ in range(2):  # Z: the music select, then the first track's game
                subprocess.run(["xdotool", "windowfocus", "--sync", str(window), "keydown", "z"],
                               env=xserver.env, check=True)
                counter = FrameCounter(xserver, window)
                counter.wait(4)
                subprocess.run(["xdotool", "keyup", "z"], env=xserver.env, check=True)
                counter.wait(30)
                counter.close()

            def said(log):
                log.seek(0)
                return log.read()
            counter = FrameCounter(xserver, window)
            while "music plays silently" not in said(log) and counter.count() < 600 and process.poll() is None:
                counter.wait(1)
            counter.close()
        finally:
            output = stop(process, log)
        lines = output.splitlines()
        check(len(lines) == 1 and lines[0].startswith("kestrava: no audio") and
              lines[0].endswith("; music plays silently"),
              f"without a sound device the game says so in one line, and nothing else ({output!r})")


for scenario in (lambda: window_fits_the_screen((1366, 768)), lambda: window_fits_the_screen((1280, 800)),
                 no_sound_device_says_one_line):
    try:
        scenario()
    except Exception as error:  # a scenario that cannot run is a failure, not a crash of the suite
        check(False, f"{error}")
sys.exit(1 if failures else 0)
