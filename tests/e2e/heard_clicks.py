"""The heard position against the sound leaving a server: a recorder of the server's output
that notes when each piece arrived, the clicks found in it, and the position log of the
heard_position program, compared."""
import os
import subprocess
import threading
import time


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
