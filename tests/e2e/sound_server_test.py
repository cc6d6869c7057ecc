"""The heard position through a real PulseAudio server, against what leaves it.

Starts a PulseAudio server of its own (own runtime folder, a null sink) and records the sink's
monitor. The game under Xvfb fights to a click track, Z held, until the fight ends and its
replay is kept; the replay holds, frame by frame, the track position the analysis used and
the keys as read in the same frame. A key the fight does not use is pressed and released
through XTEST at moments the test notes, so each change of it in the replay ties a frame's
position to a moment on the test's clock: the position is checked within 5 ms of the clicks
leaving the server, at the start and after two minutes. PulseAudio's null sink hands each
block to its monitor when it renders it, up to its configured latency before it plays it
(and reports that latency, which the game takes off): each click's leaving moment is moved on
by the configured latency the server reports once the recording runs.

The game's audio layer alone (the heard_position program) plays the click track while the
server is killed and started again: the position goes on meanwhile and the sound comes back
in step with it. The same in the real game: a fight's music is recorded, the server killed
and started again, and the fight goes on with its music back.

    sound_server_test.py HEARD_POSITION REPLAY_FRAMES GAME SOURCE_DIR [SECONDS_BEFORE_KILL]

Skipped, saying why, where PulseAudio is missing or cannot start here."""
import bisect
import contextlib
import glob
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import wave

import needs

needs.display_server()
needs.programs("pulseaudio", "parec", "pactl")
needs.private_user_folders()  # the game played here keeps its records

from heard_clicks import TOLERANCE_MS, Recorder, check, failures, median, monotonic_ns, through_a_restart  # noqa: E402
from screens import bright_pixels, load_title, title_drift  # noqa: E402
from xvfb import Xserver, FrameCounter  # noqa: E402
from Xlib import X, display  # noqa: E402

RATE = 44100


class PulseServer:
    def __init__(self, folder):
        os.makedirs(folder, exist_ok=True)
        self.runtime = os.path.join(folder, "run")
        home = os.path.join(folder, "home")
        os.makedirs(self.runtime, mode=0o700)
        os.makedirs(home)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, HOME=home,
                        PULSE_SERVER="unix:" + os.path.join(self.runtime, "pulse", "native"))
        self.env.pop("SDL_AUDIODRIVER", None)
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(folder, "pulseaudio.log"), "ab")
        self.process = None

    def start(self, timeout=30):
        """True once the server answers; False if it cannot start here."""
        self.process = subprocess.Popen(
            # The sink before the socket: a client never finds a server without it.
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disable-shm=yes", "-L", f"module-null-sink sink_name=out rate={RATE}",
             "-L", "module-native-protocol-unix"],
            env=self.env, stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            if subprocess.run(["pactl", "info"], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return True
            time.sleep(0.05)
        return False

    def kill(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait()

    def monitor_ahead_ns(self):
        """How early the sink's monitor gets the sound: the null sink renders a block up to its
        configured latency ahead of its clock and hands it to the monitor then, so a recorded
        sample leaves the sink that much after it arrived. None if the server does not say."""
        said = subprocess.run(["pactl", "list", "sinks"], env=self.env, capture_output=True,
                              text=True).stdout
        found = re.search(r"Latency: \d+ usec, configured (\d+) usec", said)
        return int(found.group(1)) * 1000 if found else None


class Monitor(Recorder):
    """The sink's monitor, recorded; the clicks' leaving moments moved on by how early the
    server says the monitor gets the sound, read once the first pieces came (an idle sink
    reports its longest latency; a server whose monitor is not early, PipeWire's, has no such
    figure)."""

    def __init__(self, server):
        super().__init__(["parec", "-d", "out.monitor", "--raw", "--format=s16le", "--channels=1",
                          f"--rate={RATE}", "--latency-msec=2"], server.env, RATE)
        self.ahead_ns = None
        self.reading = threading.Thread(target=self._read_ahead, args=(server,), daemon=True)
        self.reading.start()

    def _read_ahead(self, server):
        if not hasattr(server, "monitor_ahead_ns"):
            self.ahead_ns = 0
            return
        while not self.arrivals and self.process.poll() is None:
            time.sleep(0.05)
        if self.arrivals:
            self.ahead_ns = server.monitor_ahead_ns()

    def clicks(self):
        self.reading.join()
        check(self.ahead_ns is not None, "the sink's latency read from the server while recording")
        early = self.ahead_ns or 0
        print(f"the monitor gets the sound {early / 1e6:.2f} ms early", flush=True)
        return [(frame, left + early) for frame, left in super().clicks()]


def monitor(server):
    """The sink's monitor, recorded."""
    return Monitor(server)


CLICK_EVERY = RATE // 4  # 250 ms: a fight with Z held then lasts well over two minutes
PROBE_KEY = "x"  # read every frame, used by nothing in a fight
PROBE_CODE = 0x2D  # its code in a replay's keys
FIGHT_SPAN_S = 10.0  # each measured stretch of the fight
LATE_S = 120.0  # "after two minutes": from the fight's first click


def write_click_track(path, seconds):
    """A mono click track: a 1 ms click every CLICK_EVERY frames, silence between."""
    frames = int(seconds * RATE)
    click = (20000).to_bytes(2, "little", signed=True) * 44
    silence = bytes(2 * (CLICK_EVERY - 44))
    with wave.open(path, "wb") as track:
        track.setnchannels(1)
        track.setsampwidth(2)
        track.setframerate(RATE)
        track.writeframes(((click + silence) * (frames // CLICK_EVERY + 1))[: 2 * frames])


class ProbeKey:
    """Presses and releases PROBE_KEY through XTEST at uneven moments, noting for each change
    the moment before it was asked and the moment the X server answered after it: the event
    was on its way to the game in between."""

    def __init__(self, xserver):
        from Xlib import XK
        from Xlib.ext import xtest
        self.xtest = xtest
        self.connection = display.Display(xserver.name)
        self.keycode = self.connection.keysym_to_keycode(XK.string_to_keysym(PROBE_KEY))
        self.changes = []  # (asked ns, answered ns, down)
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        chance = random.Random(26)
        down = False
        while self.running:
            # At least three frames apart, so that every change shows in some frame; uneven,
            # so that the changes fall all over the frames' phase.
            time.sleep(chance.uniform(0.06, 0.14))
            down = not down
            asked = monotonic_ns()
            self.xtest.fake_input(self.connection, X.KeyPress if down else X.KeyRelease, self.keycode)
            self.connection.sync()
            self.changes.append((asked, monotonic_ns(), down))

    def stop(self):
        self.running = False
        self.thread.join()
        if self.changes and self.changes[-1][2]:
            self.xtest.fake_input(self.connection, X.KeyRelease, self.keycode)
        self.connection.close()


def read_replay(replay_frames, path):
    """[(position or None, probe key down)] for each frame of the replay, from its first."""
    out = subprocess.run([replay_frames, path], capture_output=True, text=True, check=True).stdout
    frames = []
    for line in out.splitlines():
        fields = line.split()
        position = None if fields[1] == "-" else int(fields[1])
        frames.append((position, str(PROBE_CODE) in fields[2:]))
    return frames


def pair_changes(frames, changes):
    """[(frame, change)]: each change of the probe key in the replay with the change asked
    for it. Frames follow one another at 60 a second, give or take a late one, so a change
    is the one asked nearest where the last pair predicts; two changes within one frame (a
    stall) leave none, and are passed over."""
    pairs, j = [], 0
    for n in range(1, len(frames)):
        down = frames[n][1]
        if down == frames[n - 1][1]:
            continue
        candidates = [k for k in range(j, min(j + 6, len(changes))) if changes[k][2] == down]
        if not candidates:
            break
        if pairs:
            last_n, last = pairs[-1]
            predicted = lambda k: last_n + (changes[k][0] - last[0]) * 60 / 1e9  # noqa: E731
            k = min(candidates, key=lambda k: abs(predicted(k) - n))
            if abs(predicted(k) - n) > 3:
                continue
        else:
            k = candidates[0]
        pairs.append((n, changes[k]))
        j = k + 1
    return pairs


def bracket_offsets(frames, changes, clicks):
    """[(when ns, low ms, high ms)]: for each change of the probe key, bounds on how far the
    analysed position ran ahead of the sound leaving the server.

    The frame that first shows a change read the keyboard, and just after it the position,
    after the change was asked: its position, less the sound leaving when it was asked, is an
    upper bound. The frame before read both before the X server answered: its position, less
    the sound leaving at the answer, is a lower bound. Changes over the frames' phase tighten
    both. The sound leaving is known from the clicks: a multiple of CLICK_EVERY as each left."""
    if frames and frames[0][1]:
        return None  # the key was down before the fight: its changes cannot be paired
    result = []
    times = [left for _, left in clicks]
    for n, (asked, answered, _) in pair_changes(frames, changes):
        before, after = frames[n - 1][0], frames[n][0]
        if before is None or after is None:
            continue  # a frame without an analysis (the boss between stages)

        def ahead(position, at):
            i = bisect.bisect_right(times, at) - 1
            if i < 0 or at - times[i] > 1e9:
                return None  # no click heard just before
            leaving = (at - times[i]) * RATE / 1e9
            return ((position - leaving + CLICK_EVERY / 2) % CLICK_EVERY - CLICK_EVERY / 2) * 1000.0 / RATE

        high, low = ahead(after, asked), ahead(before, answered)
        if high is not None and low is not None:
            result.append((asked, low, high))
    return result


def position_bounds(brackets, since_ns, until_ns):
    """(low, high) ms: the third tightest of the bounds in the span, so that a stray frame
    (a late one, a sound server's hiccup) does not decide it; None with too few."""
    lows = sorted(low for at, low, _ in brackets if since_ns <= at <= until_ns)
    highs = sorted(high for at, _, high in brackets if since_ns <= at <= until_ns)
    if len(lows) < 20:
        return None
    return lows[-3], highs[2]


@contextlib.contextmanager
def game_under_x(game_path, cwd, server, **env):
    """The game started in `cwd` under an X server of its own, heard through `server`:
    (X server, game, its window, its frame counter). Killed if it is still running at the end;
    what it printed is shown."""
    with Xserver() as xserver:
        env = {**xserver.env, **server.env, **env}
        env.pop("SDL_AUDIODRIVER", None)
        with tempfile.TemporaryFile(mode="a+") as output:
            game = subprocess.Popen([game_path], cwd=cwd, env=env, stdout=output, stderr=subprocess.STDOUT)
            frames = None
            try:
                window = xserver.find_window(game)
                frames = FrameCounter(xserver, window)
                yield xserver, game, window, frames
            finally:
                if game.poll() is None:
                    game.kill()
                    game.wait()
                if frames:
                    frames.close()
                output.seek(0)
                said = output.read()
                if said:
                    print("the game printed:\n" + said, end="", flush=True)


def fight_position(replay_frames, game_path, source_dir, server, folder):
    """The click track fought to the end with Z held; its replay against the recording."""
    play = os.path.join(folder, "play")
    os.makedirs(os.path.join(play, "PlayList"))
    os.symlink(os.path.join(source_dir, "dat"), os.path.join(play, "dat"))
    write_click_track(os.path.join(play, "PlayList", "clicks.wav"), LATE_S + 60)
    data = os.path.join(folder, "data")  # this game's replays only
    replays = os.path.join(data, "kestrava", "replays")
    title = load_title(source_dir)
    with game_under_x(game_path, play, server, XDG_DATA_HOME=data) as (xserver, game, window, frames):
        probe = None
        recorder = monitor(server)
        try:
            recorder.settle()
            xserver.wait_for_picture(window, lambda shot: title_drift(shot, title) < 6, frames=600)
            subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=xserver.env)
            for key in ("keydown", "keyup"):  # the title
                subprocess.run(["xdotool", key, "z"], env=xserver.env, check=True)
                frames.wait(4)
            xserver.wait_for_picture(window, lambda shot: bright_pixels(shot, (100, 100, 200, 118)) > 40,
                                     frames=300)
            # The only track, picked by Z, which stays down: the player fires all through.
            subprocess.run(["xdotool", "keydown", "z"], env=xserver.env, check=True)
            check(wait_for_music(recorder, frames, timeout=180), "the fight's music leaves the server")
            probe = ProbeKey(xserver)
            # The fight ends with its tenth stage or its last life, in frames; the replay is
            # kept as the result shows.
            deadline = time.monotonic() + 600
            while not glob.glob(os.path.join(replays, "*.kreplay")) and time.monotonic() < deadline:
                if game.poll() is not None or not frames.wait(30, timeout=60):
                    break
            probe.stop()
            subprocess.run(["xdotool", "keyup", "z"], env=xserver.env)
            recorder.stop()
            kept = glob.glob(os.path.join(replays, "*.kreplay"))
            check(len(kept) == 1, f"the fight's replay is kept ({kept})")
            game.send_signal(signal.SIGTERM)
            code = game.wait(timeout=120)
            check(code == 0, f"the game ends normally (exit code {code})")
        finally:
            if probe and probe.running:
                probe.stop()
            recorder.stop()
    if not kept:
        return
    replay = read_replay(replay_frames, kept[0])
    clicks = recorder.clicks()
    brackets = bracket_offsets(replay, probe.changes, clicks)
    if not brackets or not clicks:
        check(False, "clicks and key changes to compare")
        return
    first = clicks[0][1]
    fought = (brackets[-1][0] - first) / 1e9
    print(f"{len(replay)} frames fought, {len(clicks)} clicks recorded, {len(brackets)} of "
          f"{len(probe.changes)} key changes paired, over {fought:.0f} s of the music", flush=True)
    # A fight lasts as long as the player does: two minutes and more with Z held, mostly.
    # The program's run checks two minutes in any case.
    late = min(LATE_S, fought - FIGHT_SPAN_S)
    spans = [("at the start", 1.0)]
    if late > 2 * FIGHT_SPAN_S:
        spans.append(("after two minutes" if late >= LATE_S else f"after {late:.0f} s", late))
    for name, since in spans:
        bounds = position_bounds(brackets, first + since * 1e9, first + (since + FIGHT_SPAN_S) * 1e9)
        if bounds is None:
            check(False, f"key changes in the fight {name}")
            continue
        low, high = bounds
        print(f"position in the fight ahead of the sound {name}: between {low:+.2f} and {high:+.2f} ms",
              flush=True)
        check(-TOLERANCE_MS <= low and high <= TOLERANCE_MS,
              f"position in the fight within {TOLERANCE_MS} ms of the sound {name}")


def failing_on_error(function, *args):
    """Runs `function` in a thread of its own: what it raises fails the test."""
    try:
        function(*args)
    except Exception:  # noqa: BLE001
        traceback.print_exc()
        check(False, f"{function.__name__} ran to its end")


def main():
    program, replay_frames, game, source_dir = sys.argv[1:5]
    before_kill = float(sys.argv[5]) if len(sys.argv) > 5 else 125.0
    with tempfile.TemporaryDirectory(prefix="kestrava-sound-") as folder:
        # Two servers: the fight in the game beside the program's two minutes, each with
        # a sink and a recording of its own.
        server, fight_server = PulseServer(os.path.join(folder, "a")), PulseServer(os.path.join(folder, "b"))
        for each in (server, fight_server):
            if not each.start():
                server.stop()
                fight_server.stop()
                with open(each.log.name, errors="replace") as log:
                    said = log.read().strip().splitlines()
                needs.skip("PulseAudio cannot start here" + (f" ({said[-1]})" if said else ""))
        try:
            return run_checks(program, replay_frames, game, source_dir, before_kill, server, fight_server,
                              os.path.join(folder, "b"))
        finally:
            server.stop()
            fight_server.stop()


def run_checks(program, replay_frames, game, source_dir, before_kill, server, fight_server, fight_folder):
    """Every check above, on two servers already running (any with env, kill() and start()):
    the fight's in `fight_folder`. The exit code."""
    after_restart = 8.0
    fight = threading.Thread(target=failing_on_error, args=(fight_position, replay_frames, game, source_dir,
                                                           fight_server, fight_folder))
    try:
        print("-- the heard position in a fight, and in the program through a restart", flush=True)
        fight.start()
        heard_position(program, server, before_kill, after_restart)
        print("-- a fight in the game while the server goes and comes back", flush=True)
        fight_through_a_restart(game, source_dir, server)
        fight.join()
    finally:
        if fight.is_alive():
            fight.join()
    return 1 if failures else 0


def heard_position(program, server, before_kill, after_restart):
    log, back = through_a_restart(program, server, monitor, before_kill, after_restart)
    if back:
        resumed = log.offsets_ms(back, back[0][1] + 1e9, back[0][1] + 6e9)
        if resumed:
            print(f"position ahead of the sound after the restart: median {median(resumed):+.2f} ms",
                  flush=True)
            check(abs(median(resumed)) <= TOLERANCE_MS,
                  f"position within {TOLERANCE_MS} ms of the sound after the restart")
        else:
            check(False, "clicks heard after the restart")


def wait_for_music(recorder, frames, timeout):
    """True once the recording holds music; `frames` must go on being drawn meanwhile."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if recorder.loud():
            return True
        if not frames.wait(6, timeout=30):
            return False
    return False


def fight_through_a_restart(game_path, source_dir, server):
    title = load_title(source_dir)
    with game_under_x(game_path, source_dir, server) as (xserver, game, window, frames):
        recorder = monitor(server)

        def press(key):
            subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=xserver.env)
            subprocess.run(["xdotool", "keydown", key], env=xserver.env, check=True)
            frames.wait(4)
            subprocess.run(["xdotool", "keyup", key], env=xserver.env, check=True)
            frames.wait(4)

        # The title, the music select, the first track: its fight starts the music.
        xserver.wait_for_picture(window, lambda shot: title_drift(shot, title) < 6, frames=600)
        press("z")
        # The music select's heading.
        xserver.wait_for_picture(window, lambda shot: bright_pixels(shot, (100, 100, 200, 118)) > 40,
                                 frames=300)
        press("z")
        check(wait_for_music(recorder, frames, timeout=180), "the fight's music leaves the server")

        server.kill()
        recorder.stop()
        check(frames.wait(60, timeout=60) and game.poll() is None,
              "the fight goes on while the server is gone")
        check(server.start(), "the server starts again")
        recorder = monitor(server)
        check(wait_for_music(recorder, frames, timeout=30),
              "the music is back once the server is")
        recorder.stop()
        check(game.poll() is None, "the game is still running")
        game.send_signal(signal.SIGTERM)
        code = game.wait(timeout=120)
        check(code == 0, f"the game ends normally (exit code {code})")


if __name__ == "__main__":
    sys.exit(main())
