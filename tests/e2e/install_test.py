#!/usr/bin/python3
"""Installs the game into a temporary prefix and starts the installed copy from an empty
folder, as a player who installed a package would."""
import os
import signal
import subprocess
import sys
import tempfile

import needs

needs.display_server()
needs.programs("appstreamcli")

from screens import load_title, title_drift
from xvfb import Xserver

BUILD_DIR, SOURCE_DIR = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message, flush=True)
    if not condition:
        failures.append(message)


TITLE = load_title(SOURCE_DIR)


def run_installed(prefix, home, workdir, xserver):
    env = dict(xserver.env, HOME=home)
    env.pop("XDG_DATA_HOME", None)
    with tempfile.TemporaryFile() as errors:
        game = subprocess.Popen([os.path.join(prefix, "bin/kestrava")], cwd=workdir, env=env, stderr=errors)
        try:
            window = xserver.find_window(game)
            shot, _ = xserver.wait_for_picture(window, lambda shot: title_drift(shot, TITLE) < 6, frames=600)
            game.send_signal(signal.SIGTERM)
            code = game.wait(120)
        finally:
            if game.poll() is None:
                game.kill()
                game.wait()
        errors.seek(0)
        return shot, code, errors.read().decode(errors="replace")


with tempfile.TemporaryDirectory() as scratch:
    prefix, home, workdir = (os.path.join(scratch, name) for name in ("prefix", "home", "somewhere"))
    os.makedirs(home)
    os.makedirs(workdir)
    installed = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], capture_output=True, text=True)
    check(installed.returncode == 0, f"cmake --install succeeds {installed.stderr.strip()}")
    for path in ("bin/kestrava", "bin/kestrava-analyze", "bin/kestrava-sim",
                 "share/kestrava/dat/image/board/title.png", "share/applications/kestrava.desktop",
                 "share/icons/hicolor/256x256/apps/kestrava.png",
                 "share/metainfo/io.github.kestrava.Kestrava.metainfo.xml", "share/man/man6/kestrava.6.gz",
                 "share/man/man6/kestrava-analyze.6.gz", "share/man/man6/kestrava-sim.6.gz"):
        check(os.path.isfile(os.path.join(prefix, path)), f"installed {path}")
    # The store metadata names the desktop entry and the programs as installed.
    tree = subprocess.run(["appstreamcli", "validate-tree", "--strict", "--no-net", prefix],
                          capture_output=True, text=True)
    check(tree.returncode == 0, f"appstreamcli validate-tree passes: {tree.stdout.strip()}")

    with Xserver() as xserver:
        shot, code, errors = run_installed(prefix, home, workdir, xserver)
    drift = title_drift(shot, TITLE)
    check(drift < 6, f"the installed game shows its title picture from another folder (difference {drift:.1f})")
    check("cannot load picture" not in errors.lower(), f"every picture loads: {errors.strip()!r}")
    check(code == 0, f"SIGTERM ends it with 0 (got {code})")

    music = os.path.join(home, ".local/share/kestrava/PlayList")
    shipped = sorted(name for name in os.listdir(os.path.join(SOURCE_DIR, "PlayList")) if name.endswith(".mp3"))
    check(os.path.isdir(music) and sorted(os.listdir(music)) == shipped,
          f"the first start makes {music} with the demo tracks")
    check(music in errors, "and says where it is")

    # The simulator, installed, plays on the installed pictures too.
    track = os.path.join(prefix, "share/kestrava/PlayList", shipped[0])
    sim = subprocess.run([os.path.join(prefix, "bin/kestrava-sim"), "--track", track, "--seed", "1",
                          "--frames", "60", "--bot"], cwd=workdir, capture_output=True, text=True,
                         env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    check(sim.returncode == 0, f"the installed kestrava-sim plays from another folder: {sim.stderr.strip()!r}")
    check(not os.listdir(workdir), "nothing is written into the working folder")

sys.exit(1 if failures else 0)
