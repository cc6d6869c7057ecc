"""Turns a track description (sections, chords, motif, patterns) into a stereo mix.

The game fires bullets from each fifth of the spectrum when a bin keeps rising, so every
track schedules one swell per register at its own time:
  low     pads open and grow, warm saws swell     (< 4.4 kHz)
  bright  arpeggio filter sweeps up with resonance (4.4-8.8 kHz)
  shimmer bells, chord sheen and noise shimmer     (8.8-13.2 kHz)
  riser   noise riser plus chord sheen             (13.2-17.6 kHz)
  air     chord sheen only                         (17.6-20.5 kHz)
The sheen is the chord as plain saws, band-passed into one register and swelling each bar.
"""
from dataclasses import dataclass

import numpy as np

import track_synth as ts

# band edges and how far the chord's plain-saw harmonics there are lifted at the top of a
# swell (saw harmonics fall 6 dB an octave, so the higher bands need more lift)
SWELL_BANDS = {"low": (90, 1800, -2.0), "bright": (4800, 8400, 14.0),
               "shimmer": (9200, 12800, 14.0), "riser": (13600, 17200, 16.0),
               "air": (18000, 20300, 12.0)}
SILENT_DB = -80.0
TAIL_SECONDS = 2.5


@dataclass(frozen=True)
class Section:
    name: str
    bars: int
    parts: frozenset
    swells: frozenset = frozenset()


@dataclass(frozen=True)
class Chord:
    bass: int          # midi note of the bass root
    voicing: tuple     # midi notes of the pad voicing, low to high


@dataclass(frozen=True)
class Track:
    filename: str
    title: str
    bpm: float
    seed: int
    chords: tuple      # one Chord per bar, cycling
    motif: tuple       # (16th step, length in 16ths, midi) over a 4-bar phrase
    bass_line: tuple   # (16th step, length in 16ths, semitones above the root) per bar
    arp: tuple         # 16 voicing indices per bar, None for a rest
    bells: tuple       # 8 voicing indices per bar (eighths), None for a rest
    kick: str          # 16-step drum patterns: x hit, c ghost, o open hat, . rest
    snare: str
    hats: str
    sections: tuple
    lead_softness: float = 0.1
    lead_level: float = 0.55
    lead_drive: float = 0.0
    bass_drive: float = 0.0
    pad_attack: float = 0.25
    pad_cutoff: float = 1800.0
    bell_partials: tuple = ((1, 1.0, 1.2), (2.0, 0.45, 0.8), (3.0, 0.3, 0.5), (4.2, 0.3, 0.35),
                            (5.4, 0.25, 0.3), (6.8, 0.2, 0.25), (8.9, 0.15, 0.2))
    reverb_seconds: float = 1.8


class Grid:
    """Where bars, steps and sections fall, in samples and seconds."""

    def __init__(self, track):
        self.track = track
        self.bar = 4 * 60.0 / track.bpm * ts.SR
        self.step = self.bar / 16
        self.starts = np.cumsum([0] + [s.bars for s in track.sections])
        self.bars = int(self.starts[-1])
        self.length = int(self.bars * self.bar + TAIL_SECONDS * ts.SR)

    def sample(self, bar, step=0.0):
        return int(round(bar * self.bar + step * self.step))

    def seconds(self, bar):
        return bar * self.bar / ts.SR

    def bars_with(self, part):
        """(bar, section, bar index within the section) for every bar where `part` plays."""
        for sec, start in zip(self.track.sections, self.starts):
            if part in sec.parts:
                for i in range(sec.bars):
                    yield start + i, sec, i

    def chord(self, bar):
        return self.track.chords[bar % len(self.track.chords)]

    def level(self, part, base_db, swell=None, floor_db=-40.0, peak_db=0.0):
        """Gain over time: base level where the part plays, a dB ramp across each run of
        sections holding `swell`, silence elsewhere; the last section fades out."""
        times, values = [], []
        sections = self.track.sections
        for i, sec in enumerate(sections):
            t0, t1 = self.seconds(self.starts[i]), self.seconds(self.starts[i + 1])
            if swell and swell in sec.swells:
                first = i
                while first > 0 and swell in sections[first - 1].swells:
                    first -= 1
                last = i
                while last + 1 < len(sections) and swell in sections[last + 1].swells:
                    last += 1
                span = self.starts[last + 1] - self.starts[first]
                done = (self.starts[i] - self.starts[first]) / span
                todo = (self.starts[i + 1] - self.starts[first]) / span
                v0, v1 = (floor_db + (peak_db - floor_db) * p for p in (done, todo))
            elif part in sec.parts:
                v0 = v1 = base_db
            else:
                v0 = v1 = SILENT_DB
            if i == len(sections) - 1:
                v1 = min(v1, SILENT_DB / 2)
            times += [t0, t1 - 0.03]
            values += [v0, v1]
        return lambda t: ts.db(np.interp(t, times, values))


def _bars_heard(grid, level):
    """Bars where a level curve is above silence: the only ones worth synthesising."""
    audible = ts.db(SILENT_DB + 1)
    return [bar for bar in range(grid.bars) if level(grid.seconds(bar + 0.5)) > audible]


def _hits(pattern, mark):
    return [i for i, ch in enumerate(pattern) if ch == mark]


def render_drums(grid, rng):
    tr = grid.track
    bus = np.zeros(grid.length)
    hats = np.zeros(grid.length)
    kick = ts.kick(rng)
    snare = ts.snare(rng)
    closed = [ts.hat(rng, 0.025, 0.1) for _ in range(4)]
    opened = ts.hat(rng, 0.16, 0.45)
    for bar, _, _ in grid.bars_with("kick"):
        for step in _hits(tr.kick, "x"):
            ts.add_at(bus, grid.sample(bar, step), kick)
        for step in _hits(tr.kick, "c"):
            ts.add_at(bus, grid.sample(bar, step), kick, 0.45)
    for bar, _, _ in grid.bars_with("snare"):
        for step in _hits(tr.snare, "x"):
            ts.add_at(bus, grid.sample(bar, step), snare, 0.7)
        for step in _hits(tr.snare, "c"):
            ts.add_at(bus, grid.sample(bar, step), snare, 0.2)
    for bar, _, _ in grid.bars_with("hats"):
        for step, ch in enumerate(tr.hats):
            if ch in "xc":
                gain = 0.6 if ch == "x" else 0.3
                ts.add_at(hats, grid.sample(bar, step), closed[step % 4], gain)
            elif ch == "o":
                ts.add_at(hats, grid.sample(bar, step), opened, 0.4)
    for bar, sec, i in grid.bars_with("roll"):
        # 8ths, then 16ths, then 32nds in the last bar, growing louder towards the drop
        left = sec.bars - i
        per_beat = 8 if left == 1 else 4 if left == 2 else 2
        for k in range(4 * per_beat):
            progress = (i + k / (4 * per_beat)) / sec.bars
            gain = 0.12 + 0.55 * progress ** 1.5
            ts.add_at(bus, grid.sample(bar, k * 4 / per_beat), snare, gain)
    for sec, start in zip(tr.sections, grid.starts):
        if "crash" in sec.parts:
            ts.add_at(hats, grid.sample(start), ts.crash(rng), 0.5)
    stereo = ts.pan(bus, 0.0) + ts.pan(hats, 0.25)
    return stereo


def pump(grid, depth=0.45):
    """Side-chain style ducking after each kick in bars where the kick plays."""
    gain = np.ones(grid.length)
    beat = grid.bar / 4
    n = int(beat)
    i = np.arange(n)
    shape = 1.0 - depth * np.exp(-i / (0.09 * ts.SR)) * np.clip(i / 60.0, 0, 1)
    for bar, _, _ in grid.bars_with("kick"):
        for b in range(4):
            s = grid.sample(bar, 4 * b)
            gain[s:s + n] = shape[:len(gain[s:s + n])]
    return gain


def bar_swell(grid, t, depth_db=24.0):
    """Gain rising by depth_db across every bar, dropping back at each bar line."""
    in_bar = (t * ts.SR / grid.bar) % 1.0
    return ts.db(-depth_db * (1.0 - in_bar))


def render_pad(grid, rng):
    """Detuned-saw chords through a low-pass that opens during the low swell."""
    tr = grid.track
    raw = np.zeros((grid.length, 2))
    for bar in range(grid.bars):
        n = int(grid.bar + 0.8 * ts.SR)
        env = ts.envelope(n, tr.pad_attack, 1.0, 0.85, 0.35, grid.bar / ts.SR)
        for note in grid.chord(bar).voicing:
            left, right = ts.supersaw(ts.midi_hz(note), n, rng)
            start = grid.sample(bar)
            ts.add_at(raw[:, 0], start, left * env, 0.25)
            ts.add_at(raw[:, 1], start, right * env, 0.25)
    body = grid.level("pad", -3.0, swell="low", floor_db=-20.0, peak_db=4.0)
    opening = grid.level("pad", 0.0, swell="low", floor_db=-16.0, peak_db=5.0)
    swelling = grid.level(None, 0.0, swell="low", floor_db=0.0, peak_db=0.0)

    def mask(t, f):
        cutoff = np.minimum(tr.pad_cutoff * opening(t) ** 0.5, 3400.0)
        # in the low swell every chord also fades in across its bar, like a reversed pad
        reversed_pad = bar_swell(grid, t, 18.0 * swelling(t))
        return ts.lowpass_gain(f, cutoff, order=4) * body(t) * reversed_pad

    shaped = np.stack([ts.moving_filter(raw[:, ch], mask) for ch in range(2)], axis=1)
    return shaped * pump(grid)[:, None]


def render_sheen(grid, rng):
    """The chord as plain saws, band-passed into one register at a time and swelling every
    bar: each harmonic is one steady line, so its bins climb together through the bar."""
    raw = np.zeros(grid.length)
    for bar in range(grid.bars):
        voicing = grid.chord(bar).voicing
        for note in voicing:
            tone = ts.saw(ts.midi_hz(note), int(grid.bar), rng.random())
            tone[:64] *= np.linspace(0.0, 1.0, 64)
            ts.add_at(raw, grid.sample(bar), ts.fade_out(tone))
    bands = [(lo, hi, grid.level(None, 0.0, swell=name, floor_db=lift - 20.0, peak_db=lift))
             for name, (lo, hi, lift) in SWELL_BANDS.items()]

    def mask(t, f):
        gain = sum(ts.band_gain(f, lo, hi) * level(t) for lo, hi, level in bands)
        return gain * bar_swell(grid, t)

    return ts.pan(ts.moving_filter(raw, mask), 0.0)


def render_bass(grid):
    tr = grid.track
    bus = np.zeros(grid.length)
    for bar, _, _ in grid.bars_with("bass"):
        root = grid.chord(bar).bass
        for step, length, offset in tr.bass_line:
            hold = length * grid.step / ts.SR * 0.9
            n = int(hold * ts.SR + 0.05 * ts.SR)
            note = ts.bass_voice(ts.midi_hz(root + offset), n, hold, tr.bass_drive)
            ts.add_at(bus, grid.sample(bar, step), note, 0.5)
    bus = ts.static_filter(bus, lambda f: ts.lowpass_gain(f, 1400.0))
    return ts.pan(bus * pump(grid, 0.3), 0.0)


def render_lead(grid):
    tr = grid.track
    bus = np.zeros(grid.length)
    for bar, sec, _ in grid.bars_with("lead"):
        octave = 12 if "lead_hi" in sec.parts else 0
        # the motif is a 4-bar phrase in step with the 4-chord cycle
        first = (bar % 4) * 16
        for step, length, note in tr.motif:
            if first <= step < first + 16:
                hold = length * grid.step / ts.SR * 0.92
                n = int((hold + 0.5) * ts.SR)
                freq = ts.midi_hz(note + octave)
                tone = ts.lead_voice(freq, n, hold, tr.lead_drive, tr.lead_softness)
                ts.add_at(bus, grid.sample(bar - bar % 4, step), tone, tr.lead_level)
    bus = ts.static_filter(bus, lambda f: ts.lowpass_gain(f, 6500.0, order=1))
    dry = ts.pan(bus, -0.1)
    return dry + ts.echo(dry, 0.75 * grid.bar / 4 / ts.SR, 0.35)


def render_arp(grid):
    tr = grid.track
    bus = np.zeros(grid.length)
    level = grid.level("arp", -1.0, swell="bright", floor_db=-28.0, peak_db=5.0)
    sweep = grid.level(None, 0.0, swell="bright", floor_db=-24.0, peak_db=0.0)
    for bar in _bars_heard(grid, level):
        voicing = grid.chord(bar).voicing
        for step, index in enumerate(tr.arp):
            if index is not None:
                hold = grid.step / ts.SR * 0.8
                n = int((hold + 0.12) * ts.SR)
                tone = ts.pluck(ts.midi_hz(voicing[index] + 12), n, hold)
                ts.add_at(bus, grid.sample(bar, step), tone, 0.25)

    def mask(t, f):
        swell = sweep(t)
        return level(t) * ts.lowpass_gain(f, 2600.0 + 5600.0 * swell ** 0.5, resonance=3.0 * swell)

    shaped = ts.moving_filter(bus, mask) * pump(grid, 0.3)
    dry = ts.pan(shaped, 0.3)
    return dry + ts.echo(dry, 3 * grid.bar / 16 / ts.SR, 0.4)


def render_bells(grid):
    tr = grid.track
    bus = np.zeros(grid.length)
    level = grid.level("bells", -2.0, swell="shimmer", floor_db=-30.0, peak_db=2.0)
    for bar in _bars_heard(grid, level):
        voicing = grid.chord(bar).voicing
        for eighth, index in enumerate(tr.bells):
            if index is not None:
                n = int(2.5 * ts.SR)
                tone = ts.bell(ts.midi_hz(voicing[index] + 24), n, tr.bell_partials)
                ts.add_at(bus, grid.sample(bar, 2 * eighth), tone, 0.2)
    t = np.arange(grid.length) / ts.SR
    return ts.pan(bus * level(t), -0.35)


def render_noise(grid, rng):
    """Noise shimmer and the riser whose band climbs from 7 to 16 kHz as it grows."""
    noise = rng.standard_normal((grid.length, 2))
    shimmer = grid.level(None, 0.0, swell="shimmer", floor_db=-40.0, peak_db=0.0)
    riser = grid.level(None, 0.0, swell="riser", floor_db=-40.0, peak_db=0.0)
    shimmer_band = SWELL_BANDS["shimmer"][:2]

    def mask(t, f):
        rise = riser(t)
        centre = 7000.0 + 9000.0 * np.clip(1.0 + np.log10(np.maximum(rise, 1e-4)) / 2.0, 0, 1)
        out = 0.04 * shimmer(t) * ts.band_gain(f, *shimmer_band)
        return out + 0.13 * rise * ts.band_gain(f, centre / 1.5, np.minimum(centre * 1.3, 17400.0))

    return np.stack([ts.moving_filter(noise[:, ch], mask) for ch in range(2)], axis=1)


def render(track):
    """The full mix, mastered to just under full scale."""
    rng = np.random.default_rng(track.seed)
    grid = Grid(track)
    drums = render_drums(grid, rng)
    pad = render_pad(grid, rng)
    lead = render_lead(grid)
    arp = render_arp(grid)
    bells = render_bells(grid)
    wet_send = 0.5 * pad + 0.6 * lead + 0.5 * arp + 0.8 * bells + 0.1 * drums
    mix = drums + render_bass(grid) + pad + lead + arp + bells + render_noise(grid, rng)
    mix += render_sheen(grid, rng)
    mix += 0.35 * ts.reverb(wet_send, track.reverb_seconds, rng)
    return ts.master(mix)
