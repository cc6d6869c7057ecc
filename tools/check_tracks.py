#!/usr/bin/python3
"""Decodes the generated tracks and shows, per section, how loud it is and how often each
fifth of the spectrum holds a bin that keeps rising: the condition the boss fires on.
The analysis follows the game's: channels averaged, a Hann-windowed 16384-sample FFT
starting at the playback position, one analysis per 60 fps frame.

Run: /usr/bin/python3 tools/check_tracks.py [OUTDIR]   (needs numpy and lame)
"""
import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

sys.dont_write_bytecode = True

import numpy as np  # noqa: E402

from generate_tracks import TRACKS  # noqa: E402
from track_arrangement import Grid  # noqa: E402

WINDOW = 16384
HOP = 735          # one game frame at 60 fps and 44.1 kHz
BANDS = 5
FIRE_RUN = 8       # "fires": some bin of the band has risen at least this many frames
BROAD_RUN = 15     # "rising": share of the band's bins that have risen this long


def decode(lame, mp3_path, tmp):
    wav_path = Path(tmp) / "decoded.wav"
    subprocess.run([lame, "--quiet", "--decode", str(mp3_path), str(wav_path)], check=True)
    with wave.open(str(wav_path), "rb") as src:
        rate, channels = src.getframerate(), src.getnchannels()
        pcm = np.frombuffer(src.readframes(src.getnframes()), "<i2").astype(float) / 32768.0
    return rate, pcm.reshape(-1, channels)


def rise_stats(mono):
    """Per frame and band: the longest current run of magnitude rises, and the share of
    the band's bins whose run has reached BROAD_RUN. The first is what the game tests; it
    is nearly always long, since even a noise floor drifts up smoothly under a Hann window
    that far overlapped. The second shows a swell: many bins climbing together."""
    frames = (len(mono) - WINDOW) // HOP + 1
    bins = WINDOW // 2  # the game drops the Nyquist bin
    edges = np.linspace(0, bins, BANDS + 1).astype(int)
    window = np.hanning(WINDOW + 1)[:WINDOW]  # periodic Hann, as the game uses

    def magnitudes(start):
        return np.abs(np.fft.rfft(mono[start:start + WINDOW] * window)[:bins]).astype(np.float32)

    previous = magnitudes(0)
    counter = np.zeros(bins, dtype=int)
    longest = np.zeros((frames, BANDS), dtype=int)
    broad = np.zeros((frames, BANDS))
    for k in range(1, frames):
        magnitude = magnitudes(k * HOP)
        counter = np.where(magnitude > previous, counter + 1, 0)
        previous = magnitude
        for b, (lo, hi) in enumerate(zip(edges[:-1], edges[1:])):
            longest[k, b] = counter[lo:hi].max()
            broad[k, b] = np.mean(counter[lo:hi] >= BROAD_RUN)
    return longest, broad


def report(track, rate, stereo):
    grid = Grid(track)
    mono = stereo.mean(axis=1)
    longest, broad = rise_stats(mono)
    frame_time = (np.arange(len(longest)) * HOP + WINDOW / 2) / rate
    print(f"\n{track.filename}  {len(stereo) / rate:.1f} s, peak "
          f"{20 * np.log10(np.abs(stereo).max()):.2f} dBFS")
    bands = "".join(f"{'b' + str(b + 1):>6}" for b in range(BANDS))
    print(f"{'':<31}{'% frames firing':^30}  {'% bins rising':^30}")
    print(f"{'section':<8}{'bars':>6}{'time':>11}{'RMS dB':>7}  {bands}  {bands}  swells")
    for i, sec in enumerate(track.sections):
        t0, t1 = grid.seconds(grid.starts[i]), grid.seconds(grid.starts[i + 1])
        chunk = mono[int(t0 * rate):int(t1 * rate)]
        rms = 20 * np.log10(np.sqrt(np.mean(chunk ** 2)) + 1e-12)
        inside = (frame_time >= t0) & (frame_time < t1)
        firing = "".join(f"{100 * np.mean(longest[inside, b] >= FIRE_RUN):6.0f}"
                         for b in range(BANDS))
        rising = "".join(f"{100 * np.mean(broad[inside, b]):6.2f}" for b in range(BANDS))
        print(f"{sec.name:<8}{grid.starts[i]:>3}-{grid.starts[i + 1]:<3}{t0:5.1f}-{t1:<5.1f}"
              f"{rms:7.1f}  {firing}  {rising}  {','.join(sorted(sec.swells))}")


def main(argv):
    out_dir = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    lame = shutil.which("lame")
    if lame is None:
        sys.exit("check_tracks: the `lame` decoder is missing (apt-get install -y lame)")
    print(f"Hann-windowed {WINDOW}-sample FFT every {HOP} samples. Firing: some bin of the "
          f"band has risen >= {FIRE_RUN} frames in a row. Rising: mean share of the band's "
          f"bins that have risen >= {BROAD_RUN} frames.")
    with tempfile.TemporaryDirectory() as tmp:
        for track in TRACKS:
            rate, stereo = decode(lame, out_dir / "PlayList" / track.filename, tmp)
            report(track, rate, stereo)


if __name__ == "__main__":
    main(sys.argv)
