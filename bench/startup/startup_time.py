#!/usr/bin/python3
"""Time from exec to the first presented title frame of the real game, under Xvfb.

Usage: startup_time.py [--favoured] GAME PROBE SOURCE_DIR [RUNS]
GAME is the kestrava binary, PROBE the present_probe library built beside it, SOURCE_DIR
a folder holding dat/ and PlayList/. Each run starts a fresh game with the probe
preloaded; the probe notes the clock when the first title frame's present returns, and
the CPU time the game's main thread and all its threads had used by then, and ends the
game. Prints every run and the medians, with the machine's load.

--favoured (root only) runs the X server and the game at nice -10, so that other work on
a busy machine weighs less on the figure: closer to what a player's idle machine does."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from xvfb import Xserver  # noqa: E402


FAVOURED_NICE = -10


def one_run(game, probe, source_dir, env, favoured):
    read_end, write_end = os.pipe()
    run_env = dict(env, LD_PRELOAD=probe, STARTUP_PROBE_FD=str(write_end))
    start = time.time_ns()
    process = subprocess.Popen([game], cwd=source_dir, env=run_env, pass_fds=[write_end],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=(lambda: os.nice(FAVOURED_NICE)) if favoured else None)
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
    favoured = "--favoured" in args
    args = [a for a in args if a != "--favoured"]
    if len(args) < 3:
        sys.exit(__doc__)
    game, probe, source_dir = (os.path.abspath(a) for a in args[:3])
    runs = int(args[3]) if len(args) > 3 else 9
    with Xserver() as xserver:
        if favoured:
            os.setpriority(os.PRIO_PROCESS, xserver.process.pid, FAVOURED_NICE)
        one_run(game, probe, source_dir, xserver.env, favoured)  # warms the file cache
        runs_seen = []
        for _ in range(runs):
            runs_seen.append(one_run(game, probe, source_dir, xserver.env, favoured))
            wall, main_cpu, all_cpu = runs_seen[-1]
            print(f"{wall:.0f} ms to the first title frame; CPU {main_cpu:.0f} ms main thread, "
                  f"{all_cpu:.0f} ms all threads", flush=True)
    walls, mains, alls = zip(*runs_seen)
    print(f"median {statistics.median(walls):.0f} ms (best {min(walls):.0f}) over {runs} runs"
          f"{' at nice ' + str(FAVOURED_NICE) if favoured else ''}; median CPU "
          f"{statistics.median(mains):.0f} ms main thread, {statistics.median(alls):.0f} ms all threads; "
          f"load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
