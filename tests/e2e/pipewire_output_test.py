"""The heard position through PipeWire itself (no PulseAudio layer), against what leaves it.

Starts a PipeWire of its own (pipewire and wireplumber on a bus of their own, a null sink as
the only device, the graph at 48 kHz so the game's 44.1 kHz stream is resampled), plays a
click track through the game's audio layer (the heard_position program), records the sink's
monitor with pw-record and checks that the position the game reports is within 5 ms of the
clicks leaving the server, at the start and after two minutes. Then kills the server, starts
it again and checks that the sound comes back, in step with the position, which went on
meanwhile. Before that, a game started while there is no sink at all neither hangs nor stands
still, and plays in step once a sink is plugged in, out and in again.

    pipewire_output_test.py HEARD_POSITION [SECONDS_BEFORE_KILL]

Skipped, saying why, where PipeWire is missing or cannot start here."""
import json
import subprocess
import sys
import tempfile
import time

import needs
import pipewire
from heard_clicks import Player, Recorder, check, failures, monotonic_ns, through_a_restart, within

RECORD_RATE = 48000


def monitor(server):
    # Unbuffered: each cycle's samples reach the pipe as they come. Under load pw-record is now
    # and then handed a piece within the cycle that plays it: a tenth of the fastest is early.
    return Recorder(["stdbuf", "-o0", "pw-record", "--target", pipewire.SINK, "-P", "{ stream.capture.sink = true }",
                     f"--rate={RECORD_RATE}", "--channels=1", "--format=s16", "--latency=256", "-"],
                    server.env, RECORD_RATE, early=0.1)


def sink_id(server):
    said = subprocess.run(["pw-dump"], env=server.env, capture_output=True, text=True, timeout=30)
    for item in json.loads(said.stdout or "[]"):
        info = item.get("info") or {}
        if item.get("type", "").endswith(":Node") and (info.get("props") or {}).get("node.name") == pipewire.SINK:
            return item["id"]
    return None


def remove_sink(server):
    subprocess.run(["pw-cli", "destroy", str(sink_id(server))], env=server.env, capture_output=True, timeout=30)
    return wait_for(lambda: sink_id(server) is None, 10)


def add_sink(server):
    """The same null sink again, as a device plugged in, driving the graph as a device does;
    True once it is the default one."""
    subprocess.run(["pw-cli", "create-node", "adapter",
                    "{ factory.name = support.null-audio-sink node.name = %s media.class = Audio/Sink "
                    "object.linger = true audio.position = [ FL FR ] priority.driver = 1000 }"
                    % pipewire.SINK],
                   env=server.env, capture_output=True, timeout=30)
    return wait_for(lambda: f'"name":"{pipewire.SINK}"' in subprocess.run(
        ["pw-metadata", "0", "default.audio.sink"], env=server.env, capture_output=True, text=True,
        timeout=30).stdout, 10)


def pace(log, since_ns, until_ns):
    """How fast the position went, in seconds of track a second, over the span."""
    start, end = log.at(since_ns), log.at(until_ns)
    if start is None or end is None:
        return None
    return (end - start) / log.rate / ((until_ns - since_ns) / 1e9)


def nodes(server):
    return subprocess.run(["pw-cli", "ls", "Node"], env=server.env, capture_output=True,
                          text=True, timeout=30).stdout


def wait_for(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def heard_position(program, server, before_kill, after_restart):
    def own_stream(player):
        # The game's own stream, not SDL's: its node bears the game's name.
        check(wait_for(lambda: 'node.name = "Kestrava"' in nodes(server), 30),
              "the game plays through its own PipeWire stream")

    log, back = through_a_restart(program, server, monitor, before_kill, after_restart, own_stream)
    if back:
        within("after the restart", log.offsets_ms(back, back[0][1] + 1e9, back[0][1] + 6e9))


def sink_comes_and_goes(program, server):
    """Started with no sink at all, then one plugged in, out and in again."""
    check(remove_sink(server), "the sink is gone")
    player = Player(program, server, 20.0)
    started = monotonic_ns()
    check(wait_for(lambda: len(player.lines) > 1, 15),
          "the game starts and reports its position without a sink")
    time.sleep(1.5)
    silent = [("without a sink", monotonic_ns() - 1.2e9, monotonic_ns() - 0.1e9)]
    recordings = []
    for turn in ("plugged in", "plugged in again"):
        check(add_sink(server), f"a sink {turn}")
        recorder = monitor(server)
        check(wait_for(recorder.loud, 5), f"the music leaves the sink {turn}")
        time.sleep(4.0)
        recorder.stop()
        recordings.append((turn, recorder))
        if turn == "plugged in":
            check(remove_sink(server), "the sink unplugged")
            unplugged = monotonic_ns()
            time.sleep(1.5)
            silent.append(("with the sink unplugged", unplugged + 0.2e9, monotonic_ns() - 0.1e9))
    code = player.wait(60)
    check(code == 0, f"the game ends normally (exit code {code})")
    log = player.log()
    for name, since, until in silent:
        went = pace(log, since, until)
        check(went is not None and 0.9 < went < 1.1,
              f"the position goes on {name} (pace {went if went is None else round(went, 2)})")
    for turn, recorder in recordings:
        # From a second and a half into the recording: its first pieces reach the recorder a
        # cycle sooner than the rest, which would put the clicks a cycle early.
        since = recorder.arrivals[0][0] + 1.5e9 if recorder.arrivals else started
        within(f"with the sink {turn}", log.offsets_ms(recorder.clicks(), since, monotonic_ns()))


def main():
    pipewire.programs(pulse=False)
    needs.programs("pw-record", "pw-dump", "stdbuf")
    program = sys.argv[1]
    before_kill = float(sys.argv[2]) if len(sys.argv) > 2 else 125.0
    with tempfile.TemporaryDirectory(prefix="kestrava-pipewire-") as folder:
        with pipewire.running(folder, pulse=False) as server:
            # First, on a fresh server: WirePlumber 0.4.13 restarted on its own saved state
            # has been seen to crash when a sink goes.
            print("-- a sink that comes and goes", flush=True)
            sink_comes_and_goes(program, server)
            print("-- the heard position", flush=True)
            heard_position(program, server, before_kill, after_restart=8.0)
    return 1 if failures else 0


sys.exit(main())
