#!/usr/bin/python3
"""Time from exec to the first presented title frame of the real game, under Xvfb.

Usage: startup_time.py [--realtime] GAME PROBE SOURCE_DIR [RUNS]
GAME is the kestrava binary, PROBE the present_probe library built beside it, SOURCE_DIR
a folder holding dat/ and PlayList/. Each run starts a fresh game with the probe
preloaded; the probe notes the clock when the first title frame's present returns, and
the CPU time the game's main thread and all its threads had used by then, and ends the
game. Prints every run and the medians, with the machine's load.

--realtime (root only) runs the X server and the game with a real-time round-robin
priority, so that other work on a busy machine waits while they run: close to what an
idle machine does (nice alone does not do that where other work sits in other cgroups).
A game that never presents is ended after 30 s."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from xvfb import Xserver  # noqa: E402


REALTIME = (os.SCHED_RR, os.sched_param(10))


def one_run(game, probe, source_dir, env, realtime):
    read_end, write_end = os.pipe()
    run_env = dict(env, LD_PRELOAD=probe, STARTUP_PROBE_FD=str(write_end))
    start = time.time_ns()
    process = subprocess.Popen([game], cwd=source_dir, env=run_env, pass_fds=[write_end],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=(lambda: os.sched_setscheduler(0, *REALTIME)) if realtime else None)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        line = pipe.readline().strip()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    if not line:
        raise RuntimeError(f"the game ended ({process.returncode}) before its first title frame")
    presented, main_cpu, all_cpu = (int(field) for field in line.split())
    return (presented - start) / 1e6, main_cpu / 1e6, all_cpu / 1e6


def main():
    args = sys.argv[1:]
    realtime = "--realtime" in args
    args = [a for a in args if a != "--realtime"]
    if len(args) < 3:
        sys.exit(__doc__)
    game, probe, source_dir = (os.path.abspath(a) for a in args[:3])
    runs = int(args[3]) if len(args) > 3 else 9
    with Xserver() as xserver:
        if realtime:
            os.sched_setscheduler(xserver.process.pid, *REALTIME)
        one_run(game, probe, source_dir, xserver.env, realtime)  # warms the file cache
        runs_seen = []
        for _ in range(runs):
            runs_seen.append(one_run(game, probe, source_dir, xserver.env, realtime))
            wall, main_cpu, all_cpu = runs_seen[-1]
            print(f"{wall:.0f} ms to the first title frame; CPU {main_cpu:.0f} ms main thread, "
                  f"{all_cpu:.0f} ms all threads", flush=True)
    walls, mains, alls = zip(*runs_seen)
    print(f"median {statistics.median(walls):.0f} ms (best {min(walls):.0f}) over {runs} runs"
          f"{' at real-time priority' if realtime else ''}; median CPU "
          f"{statistics.median(mains):.0f} ms main thread, {statistics.median(alls):.0f} ms all threads; "
          f"load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
