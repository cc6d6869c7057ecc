"""The heard position through a real PulseAudio server, against what leaves it.

Starts a PulseAudio server of its own (own runtime folder, a null sink), plays a click track
through the game's audio layer (the heard_position program), records the sink's monitor and
checks that the position the game reports is within 5 ms of the clicks leaving the server, at
the start and after two minutes. Then kills the server, starts it again and checks that the
sound comes back, in step with the position, which went on meanwhile.

The same in the real game under Xvfb: a fight's music is recorded, the server killed and
started again, and the fight goes on with its music back.

    sound_server_test.py HEARD_POSITION GAME SOURCE_DIR [SECONDS_BEFORE_KILL]

Skipped, saying why, where PulseAudio is missing or cannot start here."""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

import needs

needs.display_server()
needs.programs("pulseaudio", "parec", "pactl")
needs.private_user_folders()  # the game played here keeps its records

from screens import bright_pixels, load_title, title_drift  # noqa: E402
from xvfb import Xserver, FrameCounter  # noqa: E402

TOLERANCE_MS = 5.0
RATE = 44100


def monotonic_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class PulseServer:
    def __init__(self, folder):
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


class Recorder:
    """The sink's monitor, with the moment each piece arrived: the fastest arrivals bound
    when its samples left the server."""

    def __init__(self, env):
        self.process = subprocess.Popen(
            ["parec", "-d", "out.monitor", "--raw", "--format=s16le", "--channels=1",
             f"--rate={RATE}", "--latency-msec=2"], env=env, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL)
        self.samples = bytearray()
        self.arrivals = []  # (arrival ns, frames received so far)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.process.stdout.fileno()
        while True:
            piece = os.read(fd, 4096)
            now = monotonic_ns()
            if not piece:
                return
            self.samples += piece
            self.arrivals.append((now, len(self.samples) // 2))

    def settle(self, timeout=60):
        """Until its pieces have come for two seconds: the first ones come late, in bursts."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.process.poll() is None:
            if self.arrivals and monotonic_ns() - self.arrivals[0][0] > 2e9:
                return
            time.sleep(0.05)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
        self.process.wait()
        self.thread.join()

    def clicks(self):
        """(recorded frame of each click's onset, when it left the server in ns)."""
        values = memoryview(bytes(self.samples[: len(self.samples) // 2 * 2])).cast("h")
        onsets, quiet = [], 0
        for frame, value in enumerate(values):
            if abs(value) > 4000:
                if quiet > 200:
                    onsets.append(frame)
                quiet = 0
            else:
                quiet += 1
        result = []
        for frame in onsets:
            # Pieces from a second before to five after: the recorder's first pieces come late.
            near = [(t, n) for t, n in self.arrivals if -RATE < n - frame < 5 * RATE]
            if not near:
                continue
            # A piece can arrive no earlier than its last sample left the server.
            origin = min(t - n * 1e9 / RATE for t, n in near)
            result.append((frame, origin + frame * 1e9 / RATE))
        return result


class PositionLog:
    def __init__(self, lines):
        header = lines[0].split()
        self.click_every, loop = int(header[3]), int(header[5])
        self.points = []  # (ns, position unwrapped over the loops)
        offset, last = 0, None
        for line in lines[1:]:
            t, position = (int(x) for x in line.split())
            if last is not None and position < last - loop // 2:
                offset += loop
            last = position
            self.points.append((t, position + offset))

    def at(self, ns):
        """The position reported at `ns`, between the two nearest reports; None outside."""
        points = self.points
        lo, hi = 0, len(points) - 1
        if not points or ns < points[0][0] or ns > points[-1][0]:
            return None
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if points[mid][0] <= ns:
                lo = mid
            else:
                hi = mid
        (t0, p0), (t1, p1) = points[lo], points[hi]
        if t1 - t0 > 50_000_000:
            return None  # a gap in the log: no report near enough
        return p0 + (p1 - p0) * (ns - t0) / max(1, t1 - t0)


def offsets_ms(clicks, log, since_ns, until_ns):
    """How far ahead of the sound the reported position was, for each click in the span."""
    result = []
    for _, left_at in clicks:
        if not since_ns <= left_at <= until_ns:
            continue
        position = log.at(left_at)
        if position is None:
            continue
        nearest = round(position / log.click_every) * log.click_every
        result.append((position - nearest) * 1000.0 / RATE)
    return result


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message, flush=True)
    if not condition:
        failures.append(message)


def main():
    program, game, source_dir = sys.argv[1:4]
    before_kill = float(sys.argv[4]) if len(sys.argv) > 4 else 125.0
    after_restart = 8.0
    with tempfile.TemporaryDirectory(prefix="kestrava-sound-") as folder:
        server = PulseServer(folder)
        if not server.start():
            server.stop()
            with open(os.path.join(folder, "pulseaudio.log"), errors="replace") as log:
                said = log.read().strip().splitlines()
            needs.skip("PulseAudio cannot start here" + (f" ({said[-1]})" if said else ""))
        try:
            print("-- the heard position", flush=True)
            heard_position(program, server, before_kill, after_restart)
            print("-- a fight in the game while the server goes and comes back", flush=True)
            fight_through_a_restart(game, source_dir, server)
        finally:
            server.stop()
    return 1 if failures else 0


def heard_position(program, server, before_kill, after_restart):
    recorder = Recorder(server.env)
    recorder.settle()
    seconds = before_kill + 1.0 + after_restart
    game = subprocess.Popen([program, str(seconds)], env=server.env, stdout=subprocess.PIPE,
                            text=True)
    lines = []
    reader = threading.Thread(target=lambda: lines.extend(game.stdout), daemon=True)
    reader.start()
    started = monotonic_ns()

    time.sleep(before_kill)  # the test's own span: the play itself is what is measured
    before = recorder
    server.kill()
    before.stop()
    killed = monotonic_ns()
    time.sleep(1.0)
    check(game.poll() is None, "the game plays on while the server is gone")
    check(server.start(), "the server starts again")
    restarted = monotonic_ns()
    after = Recorder(server.env)
    code = game.wait(timeout=after_restart + 60)
    reader.join()
    after.stop()
    check(code == 0, f"the game ends normally (exit code {code})")

    log = PositionLog([line for line in lines if line.strip()])
    clicks = before.clicks()
    check(len(clicks) > 4 * (before_kill - 10), f"{len(clicks)} clicks recorded before the kill")
    first = clicks[0][1] if clicks else started
    start = offsets_ms(clicks, log, first + 1e9, first + 11e9)
    late = offsets_ms(clicks, log, killed - 11e9, killed - 1e9)
    for name, values in (("at the start", start), ("after two minutes" if before_kill >= 120
                                                   else f"after {before_kill:.0f} s", late)):
        if not values:
            check(False, f"clicks heard {name}")
            continue
        worst = max(values, key=abs)
        print(f"position ahead of the sound {name}: median {median(values):+.2f} ms, "
              f"worst {worst:+.2f} ms over {len(values)} clicks", flush=True)
        check(abs(median(values)) <= TOLERANCE_MS and abs(worst) <= 2 * TOLERANCE_MS,
              f"position within {TOLERANCE_MS} ms of the sound {name}")

    # The position went on at the clock's pace while no server played it.
    gone_from, gone_to = log.at(killed + 0.2e9), log.at(restarted - 0.1e9)
    if gone_from is not None and gone_to is not None:
        pace = (gone_to - gone_from) / RATE / ((restarted - killed - 0.3e9) / 1e9)
        check(0.9 < pace < 1.1, f"the position went on without a server (pace {pace:.2f})")
    else:
        check(False, "positions reported while the server was gone")

    back = after.clicks()
    check(bool(back), f"{len(back)} clicks recorded after the restart")
    if back:
        # The recorder itself takes a while to start: from when it did, if it started later.
        recording = after.arrivals[0][0] if after.arrivals else restarted
        delay = (back[0][1] - max(restarted, recording)) / 1e9
        print(f"first click {delay:.2f} s after the server came back and was recorded "
              f"({(recording - restarted) / 1e9:.2f} s for the recorder to start)", flush=True)
        check(delay < 1.5, "the sound comes back within about a second")
        resumed = offsets_ms(back, log, back[0][1] + 1e9, back[0][1] + 6e9)
        if resumed:
            print(f"position ahead of the sound after the restart: median {median(resumed):+.2f} ms",
                  flush=True)
            check(abs(median(resumed)) <= TOLERANCE_MS,
                  f"position within {TOLERANCE_MS} ms of the sound after the restart")
        else:
            check(False, "clicks heard after the restart")


def loud(recorder, since_frame, level=1000):
    """The recording holds sound (not silence) after `since_frame`."""
    values = memoryview(bytes(recorder.samples[since_frame * 2: len(recorder.samples) // 2 * 2])).cast("h")
    return any(abs(value) > level for value in values)


def wait_for_music(recorder, frames, timeout):
    """True once the recording holds music; `frames` must go on being drawn meanwhile."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if loud(recorder, 0):
            return True
        if not frames.wait(6, timeout=30):
            return False
    return False


def fight_through_a_restart(game_path, source_dir, server):
    title = load_title(source_dir)
    with Xserver() as xserver:
        env = dict(xserver.env, **server.env)
        env.pop("SDL_AUDIODRIVER", None)
        with tempfile.TemporaryFile(mode="a+") as output:
            game = subprocess.Popen([game_path], cwd=source_dir, env=env, stdout=output,
                                    stderr=subprocess.STDOUT)
            frames = None
            try:
                window = xserver.find_window(game)
                frames = FrameCounter(xserver, window)
                recorder = Recorder(server.env)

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
                recorder = Recorder(server.env)
                check(wait_for_music(recorder, frames, timeout=30),
                      "the music is back once the server is")
                recorder.stop()
                check(game.poll() is None, "the game is still running")
                game.send_signal(signal.SIGTERM)
                code = game.wait(timeout=120)
                check(code == 0, f"the game ends normally (exit code {code})")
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


if __name__ == "__main__":  # the PipeWire test runs these same checks on its own server
    sys.exit(main())
