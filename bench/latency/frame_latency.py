#!/usr/bin/python3
"""Key-to-screen latency and frame gaps of the real game under Xvfb, from the X server's own
reports: a key pressed through XTEST (the KeyPress event's server time) to the first frame
drawn into the window (its DAMAGE report's server time) that shows the music select's marker
moved; and, after one pause of the game (SIGSTOP, 100 ms, SIGCONT), the gaps between frames.

Usage: frame_latency.py [--cores N] [--stress] [--presses N] [--gap-seconds S] GAME SOURCE_DIR
--cores N pins the X server, the game (and stress-ng) to the first N cores (default 2);
--stress runs `stress-ng --cpu 1` on those cores beside them. Prints the figures and whether
they meet the targets: key to screen median at most 12 ms and slowest at most 21 ms; no frame
gap over 25 ms after the first second following the pause."""
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # the modules it borrows stay clean in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from screens import bright_pixels, load_title, title_drift  # noqa: E402
from xvfb import Xserver  # noqa: E402
from Xlib import X, XK, display  # noqa: E402
from Xlib.ext import damage, xtest  # noqa: E402

MARKER_AREA = (50, 150, 90, 260)  # the music select's ">>", rows 0 to 3
HEADING_AREA = (100, 100, 200, 118)


class Probe:
    """The game's window seen from a connection of our own: its frames (DAMAGE) and the keys
    it gets (KeyPress), each with the server's time in ms."""

    def __init__(self, name, window):
        self.connection = display.Display(name)
        self.connection.damage_query_version()
        self.window = self.connection.create_resource_object("window", window)
        self.window.change_attributes(event_mask=X.KeyPressMask)
        self.damage = self.window.damage_create(damage.DamageReportNonEmpty)
        self.connection.sync()
        self.frames = []  # server times of frames drawn
        self.keys = []  # server times of key presses

    def pump(self, block=False):
        if block and not self.connection.pending_events():
            event = self.connection.next_event()
            self._take(event)
        while self.connection.pending_events():
            self._take(self.connection.next_event())

    def _take(self, event):
        if event.type == self.connection.extension_event.DamageNotify:
            self.frames.append(event.timestamp)
            self.connection.damage_subtract(self.damage)
            self.connection.flush()
        elif event.type == X.KeyPress:
            self.keys.append(event.time)

    def wait_frames(self, count):
        target = len(self.frames) + count
        while len(self.frames) < target:
            self.pump(block=True)

    def marker(self):
        """The marker's picture now, with the frames drawn so far: the server answers after
        every drawing it took before, and their reports come before the answer."""
        x0, y0, x1, y1 = MARKER_AREA
        image = self.window.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xFFFFFFFF)
        self.pump()
        return image.data

    def tap(self, keysym):
        code = self.connection.keysym_to_keycode(XK.string_to_keysym(keysym))
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        xtest.fake_input(self.connection, X.KeyPress, code)
        self.connection.sync()
        return code

    def release(self, code):
        xtest.fake_input(self.connection, X.KeyRelease, code)
        self.connection.sync()


def screenshot_until(xserver, window, condition, frames):
    shot, ok = xserver.wait_for_picture(window, condition, frames=frames)
    if not ok:
        raise RuntimeError("the game did not show what was waited for")


def key_latencies(probe, presses):
    latencies = []
    keys = ["Down", "Up"]
    for i in range(presses):
        probe.wait_frames(2)
        time.sleep(random.uniform(0.0, 1 / 60))  # spread the presses over the frame's phase
        before = probe.marker()
        keys_seen = len(probe.keys)
        code = probe.tap(keys[i % 2])
        while len(probe.keys) == keys_seen:
            probe.pump(block=True)
        pressed = probe.keys[keys_seen]
        shown = None
        for _ in range(30):  # frames
            probe.wait_frames(1)
            if probe.marker() != before:
                shown = probe.frames[-1]
                break
        probe.release(code)
        if shown is None:
            raise RuntimeError("the marker did not move after a key press")
        latencies.append(shown - pressed)
    return latencies


def frame_gaps_after_pause(probe, pid, seconds):
    probe.wait_frames(10)
    os.kill(pid, signal.SIGSTOP)
    time.sleep(0.1)
    os.kill(pid, signal.SIGCONT)
    probe.pump()
    start = len(probe.frames)
    started = time.monotonic()
    while time.monotonic() - started < seconds:
        probe.pump(block=True)
    times = probe.frames[start:]
    gaps = [(b - a, b - times[0]) for a, b in zip(times, times[1:])]
    return gaps


def summary(values):
    ordered = sorted(values)
    return (f"median {statistics.median(ordered):.1f} ms, fastest {ordered[0]:.1f}, slowest {ordered[-1]:.1f}, "
            f"p90 {ordered[int(0.9 * (len(ordered) - 1))]:.1f} over {len(ordered)}")


def main():
    args = sys.argv[1:]
    cores, stress, presses, gap_seconds = 2, False, 40, 20.0
    while args and args[0].startswith("--"):
        option = args.pop(0)
        if option == "--stress":
            stress = True
        elif option == "--cores":
            cores = int(args.pop(0))
        elif option == "--presses":
            presses = int(args.pop(0))
        elif option == "--gap-seconds":
            gap_seconds = float(args.pop(0))
        else:
            sys.exit(__doc__)
    if len(args) != 2:
        sys.exit(__doc__)
    game, source_dir = (os.path.abspath(a) for a in args)
    os.sched_setaffinity(0, set(range(cores)))  # the X server, the game and stress-ng inherit it
    stressor = None
    if stress:
        if not shutil.which("stress-ng"):
            sys.exit("--stress needs stress-ng")
        stressor = subprocess.Popen(["stress-ng", "--cpu", "1", "--quiet"])
    title = load_title(source_dir)
    try:
        with Xserver() as xserver:
            process = subprocess.Popen([game], cwd=source_dir, env=xserver.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                window = xserver.find_window(process)
                probe = Probe(xserver.name, window)
                screenshot_until(xserver, window, lambda shot: title_drift(shot, title) < 6, 600)
                probe.release(probe.tap("z"))
                screenshot_until(xserver, window, lambda shot: bright_pixels(shot, HEADING_AREA) > 40, 300)
                probe.wait_frames(30)
                latencies = key_latencies(probe, presses)
                gaps = frame_gaps_after_pause(probe, process.pid, gap_seconds)
            finally:
                process.kill()
                process.wait()
    finally:
        if stressor:
            stressor.terminate()
            stressor.wait()
    where = f"{cores} cores" + (", stress-ng --cpu 1 beside" if stress else "")
    print(f"key to screen ({where}): {summary(latencies)}")
    print("  every press, ms: " + " ".join(str(v) for v in latencies))
    median, slowest = statistics.median(latencies), max(latencies)
    print(f"  target median <= 12 ms: {'met' if median <= 12 else 'NOT met'}; "
          f"slowest <= 21 ms: {'met' if slowest <= 21 else 'NOT met'}")
    late = [gap for gap, at in gaps if at > 1000]
    print(f"frame gaps after a 100 ms pause ({where}): {summary([g for g, _ in gaps])}")
    over = [g for g in late if g > 25]
    print(f"  after the first second: longest {max(late) if late else 0} ms, {len(over)} over 25 ms: "
          f"{'met' if not over else 'NOT met'}")


main()
