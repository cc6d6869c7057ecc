"""The heard position through a real PipeWire and its PulseAudio layer, against what leaves it.

The same checks as sound_server_test.py, on PipeWires of the test's own (pipewire, wireplumber,
pipewire-pulse, a session bus, a null sink): the position within 5 ms of the clicks leaving the
server at the start and after two minutes, in a fight in the game and in the program; the
server killed and started again with the sound back in step; the same in the game mid-fight.

The graph runs as on a player's desktop where the game is the only sound: 48 kHz, cycles of
512 frames (what the game's stream asks for; the recorder alone would ask for less). The
recording is resampled to 44.1 kHz, which puts it some 0.8 ms behind the sound.

    pipewire_pulse_test.py HEARD_POSITION REPLAY_FRAMES GAME SOURCE_DIR [SECONDS_BEFORE_KILL]

Skipped, saying why, where PipeWire is missing or cannot start here."""
import os
import sys
import tempfile

import pipewire
import sound_server_test as sound  # its checks; it skips where they cannot run

QUANTUM = 512


def main():
    program, replay_frames, game, source_dir = sys.argv[1:5]
    before_kill = float(sys.argv[5]) if len(sys.argv) > 5 else 125.0
    with tempfile.TemporaryDirectory(prefix="kestrava-pipewire-") as folder:
        # As there: the fight in the game beside the program's two minutes, each on its own.
        with pipewire.running(os.path.join(folder, "a"), pulse=True, quantum=QUANTUM) as server, \
                pipewire.running(os.path.join(folder, "b"), pulse=True, quantum=QUANTUM) as fight_server:
            return sound.run_checks(program, replay_frames, game, source_dir, before_kill, server,
                                    fight_server, os.path.join(folder, "fight"))


sys.exit(main())
