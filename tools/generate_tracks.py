#!/usr/bin/python3
"""Renders the bundled soundtrack into OUTDIR/PlayList/*.mp3 (OUTDIR defaults to the repo root).

Needs numpy and the `lame` encoder (Debian: apt-get install -y python3-numpy lame).
The output is deterministic: every random source is seeded per track.
"""
import shutil
import subprocess
import sys
import tempfile
import time
import wave
from pathlib import Path

sys.dont_write_bytecode = True  # keep tools/ free of __pycache__

import numpy as np  # noqa: E402

import track_synth as ts  # noqa: E402
from track_arrangement import Chord, Section, Track, render  # noqa: E402

# VBR around 175 kbps keeps each file under 2 MB; the raised low-pass keeps the
# 17.6 kHz+ band alive, because the top fifth of the spectrum is a bullet source too.
LAME_QUALITY = ["-V3", "--lowpass", "20.5"]
ARTIST = "Kestrava"


def sections(*rows):
    return tuple(Section(name, bars, frozenset(parts.split()), frozenset(swells.split()))
                 for name, bars, parts, swells in rows)


DROP = "kick snare hats bass pad lead arp crash"

NEON_KESTREL = Track(
    filename="01 Neon Kestrel.mp3", title="Neon Kestrel", bpm=140, seed=1101,
    chords=(Chord(45, (57, 60, 64, 67)), Chord(41, (57, 60, 65, 69)),
            Chord(36, (55, 60, 64, 67)), Chord(43, (55, 59, 62, 67))),
    motif=((0, 3, 69), (3, 3, 72), (6, 4, 76), (10, 2, 79), (12, 4, 76),
           (16, 3, 77), (19, 3, 76), (22, 4, 72), (26, 2, 69), (28, 4, 72),
           (32, 3, 79), (35, 3, 76), (38, 4, 72), (42, 2, 76), (44, 4, 79),
           (48, 3, 83), (51, 3, 81), (54, 4, 79), (58, 2, 74), (60, 4, 76)),
    bass_line=tuple((s, 2, 12 if s in (4, 12) else 0) for s in range(0, 16, 2)),
    arp=(0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 3, 2, 1, 2),
    bells=(3, None, 2, None, 1, None, 2, 0),
    kick="x...x...x...x...", snare="....x.......x...", hats="xcocxcocxcocxcoc",
    sections=sections(
        ("intro", 4, "pad", "air"),
        ("intro", 4, "pad hats bass", "air"),
        ("build", 4, "pad bass kick hats roll", "bright"),
        ("drop", 16, DROP, ""),
        ("break", 8, "pad bells", "low"),
        ("build", 4, "pad bells kick roll", "shimmer riser"),
        ("drop", 8, DROP + " lead_hi", ""),
        ("outro", 4, "pad bells", "")),
)

SPECTRAL_DRIFT = Track(
    filename="02 Spectral Drift.mp3", title="Spectral Drift", bpm=126, seed=2202,
    chords=(Chord(38, (54, 57, 61, 64)), Chord(35, (57, 59, 62, 66)),
            Chord(43, (55, 59, 62, 66)), Chord(45, (57, 59, 61, 64))),
    motif=((0, 6, 78), (6, 2, 81), (8, 8, 76),
           (16, 6, 74), (22, 2, 78), (24, 8, 73),
           (32, 4, 71), (36, 4, 74), (40, 4, 78), (44, 4, 81),
           (48, 6, 79), (54, 2, 78), (56, 8, 76)),
    bass_line=((0, 6, 0), (6, 2, 12), (8, 4, 0), (12, 2, 7), (14, 2, 12)),
    arp=(0, None, 2, 3, None, 1, 2, None, 3, None, 1, 2, None, 0, 3, None),
    bells=(0, 2, 3, 1, None, 2, 3, None),
    kick="x.......x.x.....", snare="........x.......", hats="x.o.x.o.x.ocx.o.",
    lead_softness=0.75, lead_level=0.4, pad_attack=0.6, pad_cutoff=1400.0, reverb_seconds=2.8,
    bell_partials=((1, 1.0, 1.6), (2.0, 0.35, 1.0), (3.0, 0.2, 0.6), (4.2, 0.25, 0.45),
                   (5.4, 0.2, 0.35), (6.8, 0.18, 0.3), (8.9, 0.15, 0.25)),
    sections=sections(
        ("intro", 4, "pad bells", "shimmer"),
        ("verse", 8, "pad kick hats bass arp", "bright"),
        ("build", 4, "pad bass hats roll", "riser"),
        ("drop", 8, DROP, ""),
        ("break", 4, "pad", "low"),
        ("build", 4, "pad bells roll", "air"),
        ("drop", 8, DROP + " bells lead_hi", ""),
        ("outro", 4, "pad bells", "")),
)

OVERDRIVE_BLOOM = Track(
    filename="03 Overdrive Bloom.mp3", title="Overdrive Bloom", bpm=150, seed=3303,
    chords=(Chord(40, (52, 55, 59, 64)), Chord(36, (52, 55, 60, 64)),
            Chord(38, (54, 57, 62, 66)), Chord(35, (54, 59, 63, 66))),
    motif=((0, 2, 76), (2, 2, 76), (4, 2, 79), (6, 4, 83), (10, 2, 81), (12, 2, 79), (14, 2, 78),
           (16, 4, 76), (20, 2, 79), (22, 4, 84), (26, 2, 83), (28, 4, 79),
           (32, 2, 78), (34, 2, 78), (36, 2, 81), (38, 4, 86), (42, 2, 84), (44, 4, 81),
           (48, 4, 87), (52, 4, 83), (56, 4, 78), (60, 4, 75)),
    bass_line=tuple((s + k, 1, 12 if k == 3 else 0) for s in range(0, 16, 4) for k in (1, 2, 3)),
    arp=(0, 2, 3, 2, 1, 3, 2, 0, 0, 2, 3, 2, 1, 3, 0, 3),
    bells=(3, 1, None, 2, 3, None, 1, 0),
    kick="x...x...x...x.c.", snare="....x.......x..c", hats="xcxoxcxoxcxoxcxo",
    lead_drive=2.5, bass_drive=2.0, lead_softness=0.0, pad_cutoff=2200.0, reverb_seconds=1.4,
    sections=sections(
        ("intro", 8, "kick hats bass arp", "riser"),
        ("build", 4, "kick bass pad roll", "air"),
        ("drop", 16, DROP, ""),
        ("break", 4, "pad", "low"),
        ("break", 4, "pad bells", "shimmer"),
        ("build", 4, "pad arp kick roll", "bright"),
        ("drop", 8, DROP + " lead_hi", ""),
        ("outro", 4, "pad bells", "")),
)

TRACKS = (NEON_KESTREL, SPECTRAL_DRIFT, OVERDRIVE_BLOOM)


def write_wav(path, stereo):
    pcm = np.clip(np.round(stereo * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(ts.SR)
        out.writeframes(pcm.tobytes())


def encode(lame, wav_path, mp3_path, track, number):
    subprocess.run([lame, "--quiet", *LAME_QUALITY, "--add-id3v2",
                    "--tt", track.title, "--ta", ARTIST, "--tl", ARTIST,
                    "--tn", f"{number}/{len(TRACKS)}", str(wav_path), str(mp3_path)], check=True)


def main(argv):
    out_dir = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    lame = shutil.which("lame")
    if lame is None:
        sys.exit("generate_tracks: the `lame` encoder is missing (apt-get install -y lame)")
    playlist = out_dir / "PlayList"
    playlist.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for number, track in enumerate(TRACKS, start=1):
            began = time.monotonic()
            wav_path = Path(tmp) / f"track{number}.wav"
            write_wav(wav_path, render(track))
            partial = Path(tmp) / f"track{number}.mp3"
            encode(lame, wav_path, partial, track, number)
            shutil.move(str(partial), playlist / track.filename)
            print(f"{track.filename}: {time.monotonic() - began:.1f} s")


if __name__ == "__main__":
    main(sys.argv)
