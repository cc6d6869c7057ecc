"""The heard position against the sound leaving a server: a recorder of the server's output
that notes when each piece arrived, the clicks found in it, the position log of the
heard_position program, compared, and the checks made of them."""
import os
import subprocess
import threading
import time

TOLERANCE_MS = 5.0

def monotonic_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


class Recorder:
    """A recording program's raw 16-bit mono output at `rate`, with the moment each piece
    arrived: the fastest arrivals bound when its samples left the server."""

    def __init__(self, command, env, rate):
        self.rate = rate
        self.process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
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

    def values(self, since_frame=0):
        return memoryview(bytes(self.samples[since_frame * 2: len(self.samples) // 2 * 2])).cast("h")

    def loud(self, since_frame=0, level=1000):
        """The recording holds sound (not silence) after `since_frame`."""
        return any(abs(value) > level for value in self.values(since_frame))

    def clicks(self):
        """(recorded frame of each click's onset, when it left the server in ns)."""
        onsets, quiet = [], 0
        for frame, value in enumerate(self.values()):
            if abs(value) > 4000:
                if quiet > 200:
                    onsets.append(frame)
                quiet = 0
            else:
                quiet += 1
        result = []
        for frame, (low, high) in zip(onsets, self._unbroken(onsets)):
            # Pieces from half a second before to a second after (the recorder's first pieces
            # come late), within the stretch it recorded unbroken.
            near = [(t, n) for t, n in self.arrivals
                    if low <= n <= high and -self.rate // 2 < n - frame < self.rate]
            if not near:
                # A click between two breaks: the pieces up to a quarter second after it.
                near = [(t, n) for t, n in self.arrivals if 0 <= n - frame < self.rate // 4]
            if not near:
                continue
            # A piece can arrive no earlier than its last sample left the server, bar one now and
            # then handed over within the cycle that plays it: the earliest tenth is not trusted.
            bounds = sorted(t - n * 1e9 / self.rate for t, n in near)
            origin = bounds[len(bounds) // 10]
            result.append((frame, origin + frame * 1e9 / self.rate))
        return result

    def _unbroken(self, onsets):
        """For each click, the first and last recorded frames around it known to be taken without
        a break. A recorder that falls behind loses or gains whole cycles of the server's
        samples: the clicks are then no longer evenly spaced, and pieces across the break would
        be counted against other frames, putting the clicks a cycle or more early."""
        gaps = [after - before for before, after in zip(onsets, onsets[1:])]
        even = median(gaps) if gaps else 0
        broken = [abs(gap - even) > self.rate // 1000 for gap in gaps]  # after each click
        lows, low = [], -float("inf")
        for i, frame in enumerate(onsets):
            if i > 0 and broken[i - 1]:
                low = frame
            lows.append(low)
        highs, high = [], float("inf")
        for i in reversed(range(len(onsets))):
            if i < len(broken) and broken[i]:
                high = onsets[i]
            highs.append(high)
        return list(zip(lows, reversed(highs)))


class Player:
    """The heard_position program playing through `server` for `seconds`, its log read as it
    comes."""

    def __init__(self, program, server, seconds):
        self.process = subprocess.Popen([program, str(seconds)], env=server.env,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = []
        self.reader = threading.Thread(target=lambda: self.lines.extend(self.process.stdout),
                                       daemon=True)
        self.reader.start()

    def wait(self, timeout):
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = self.process.wait()
        self.reader.join()
        return code

    def log(self):
        return PositionLog([line for line in list(self.lines) if line.strip()])


class PositionLog:
    """What heard_position printed: the rate, the clicks' spacing, and (ns, position)."""

    def __init__(self, lines):
        header = lines[0].split()
        self.rate, self.click_every, loop = int(header[1]), int(header[3]), int(header[5])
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

    def offsets_ms(self, clicks, since_ns, until_ns):
        """How far ahead of the sound the reported position was, for each click in the span."""
        result = []
        for _, left_at in clicks:
            if not since_ns <= left_at <= until_ns:
                continue
            position = self.at(left_at)
            if position is None:
                continue
            nearest = round(position / self.click_every) * self.click_every
            result.append((position - nearest) * 1000.0 / self.rate)
        return result


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


failures = []


def check(condition, message):
    print(("ok: " if condition else "FAIL: ") + message, flush=True)
    if not condition:
        failures.append(message)


def within(name, values, tolerance_ms=TOLERANCE_MS):
    """The clicks' offsets in a span: the median within the tolerance, the worst within twice it."""
    if not values:
        check(False, f"clicks heard {name}")
        return
    worst = max(values, key=abs)
    print(f"position ahead of the sound {name}: median {median(values):+.2f} ms, "
          f"worst {worst:+.2f} ms over {len(values)} clicks", flush=True)
    check(abs(median(values)) <= tolerance_ms and abs(worst) <= 2 * tolerance_ms,
          f"position within {tolerance_ms} ms of the sound {name}")


def went_on_and_came_back(log, killed, restarted, after):
    """The position went on at the clock's pace while no server played it, and the sound came
    back within about a second in `after`, recorded from the restart: its clicks."""
    gone_from, gone_to = log.at(killed + 0.2e9), log.at(restarted - 0.1e9)
    if gone_from is not None and gone_to is not None:
        pace = (gone_to - gone_from) / log.rate / ((restarted - killed - 0.3e9) / 1e9)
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
    return back


def through_a_restart(program, server, record, before_kill, after_restart, playing=lambda player: None):
    """The heard_position program through `server` (any with env, kill() and start()), recorded
    by `record(server)`: the position within the tolerance at the start and `before_kill`
    seconds in, the server killed and started again, the position going on meanwhile and the
    sound back. `playing(player)` checks the program once it started. (the position log, the
    clicks recorded after the restart)."""
    recorder = record(server)
    recorder.settle()
    player = Player(program, server, before_kill + 1.0 + after_restart)
    started = monotonic_ns()
    playing(player)

    time.sleep(max(0.0, before_kill - (monotonic_ns() - started) / 1e9))  # the play is what is measured
    before = recorder
    server.kill()
    before.stop()
    killed = monotonic_ns()
    time.sleep(1.0)
    check(player.process.poll() is None, "the game plays on while the server is gone")
    check(server.start(), "the server starts again")
    restarted = monotonic_ns()
    after = record(server)
    code = player.wait(after_restart + 60)
    after.stop()
    check(code == 0, f"the game ends normally (exit code {code})")

    log = player.log()
    clicks = before.clicks()
    check(len(clicks) > 4 * (before_kill - 10), f"{len(clicks)} clicks recorded before the kill")
    first = clicks[0][1] if clicks else started
    within("at the start", log.offsets_ms(clicks, first + 1e9, first + 11e9))
    within("after two minutes" if before_kill >= 120 else f"after {before_kill:.0f} s",
           log.offsets_ms(clicks, killed - 11e9, killed - 1e9))
    return log, went_on_and_came_back(log, killed, restarted, after)
