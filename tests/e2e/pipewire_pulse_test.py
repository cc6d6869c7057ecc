"""The heard position through a real PipeWire and its PulseAudio layer, against what leaves it.

The same checks as sound_server_test.py, on a PipeWire of the test's own (pipewire, wireplumber,
pipewire-pulse, a session bus, a null sink): the position the game reports within 5 ms of the
clicks leaving the server at the start and after two minutes, the server killed and started
again with the sound back in step, and the same in the real game mid-fight.

The graph runs as on a player's desktop where the game is the only sound: 48 kHz, cycles of
512 frames (what the game's stream asks for; the recorder alone would ask for less).

    pipewire_pulse_test.py HEARD_POSITION GAME SOURCE_DIR [SECONDS_BEFORE_KILL]

Skipped, saying why, where PipeWire is missing or cannot start here."""
import sys
import tempfile

import pipewire
import sound_server_test as sound  # its checks; it skips where they cannot run

QUANTUM = 512
AFTER_RESTART = 8.0  # seconds played after the restart


def main():
    program, game, source_dir = sys.argv[1:4]
    before_kill = float(sys.argv[4]) if len(sys.argv) > 4 else 125.0
    with tempfile.TemporaryDirectory(prefix="kestrava-pipewire-") as folder:
        with pipewire.running(folder, pulse=True, quantum=QUANTUM) as server:
            print("-- the heard position", flush=True)
            sound.heard_position(program, server, before_kill, AFTER_RESTART)
            print("-- a fight in the game while the server goes and comes back", flush=True)
            sound.fight_through_a_restart(game, source_dir, server)
    return 1 if sound.failures else 0


sys.exit(main())
