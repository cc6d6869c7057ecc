"""Small numpy synthesiser: oscillators, drums, filters and mastering for the bundled tracks."""
import numpy as np

SR = 44100


def midi_hz(note):
    return 440.0 * 2.0 ** ((np.asarray(note, float) - 69.0) / 12.0)


def db(gain_db):
    return 10.0 ** (np.asarray(gain_db, float) / 20.0)


# --- oscillators -----------------------------------------------------------

def _phase(freq, n, phase0):
    step = np.broadcast_to(np.asarray(freq, float), (n,)) / SR
    return (phase0 + np.cumsum(step) - step) % 1.0, step


def saw(freq, n, phase0=0.0):
    """Band-limited (polyBLEP) sawtooth, so high notes do not alias into the top bands."""
    ph, dt = _phase(freq, n, phase0)
    y = 2.0 * ph - 1.0
    lo = ph < dt
    t = ph[lo] / dt[lo]
    y[lo] -= 2.0 * t - t * t - 1.0
    hi = ph > 1.0 - dt
    t = (ph[hi] - 1.0) / dt[hi]
    y[hi] -= t * t + 2.0 * t + 1.0
    return y


def sine(freq, n, phase0=0.0):
    ph, _ = _phase(freq, n, phase0)
    return np.sin(2.0 * np.pi * ph)


def envelope(n, attack, decay, sustain, release, hold):
    """ADSR over n samples: the note is held for `hold` seconds, then released."""
    t = np.arange(n) / SR
    env = np.where(t < attack, t / max(attack, 1e-6),
                   sustain + (1.0 - sustain) * np.exp(-(t - attack) / max(decay, 1e-6)))
    held = min(hold, t[-1]) if n else 0.0
    at_release = np.interp(held, t, env) if n else 0.0
    tail = t > held
    env[tail] = at_release * np.exp(-(t[tail] - held) / max(release, 1e-6))
    return fade_out(env)


def fade_out(x, seconds=0.006):
    """Ramp the last few milliseconds to zero so a cut-off note never clicks."""
    k = min(len(x), int(seconds * SR))
    x[len(x) - k:] *= np.linspace(1.0, 0.0, k)
    return x


def vibrato(n, rate=5.5, depth_semitones=0.12, delay=0.15):
    t = np.arange(n) / SR
    amount = np.clip((t - delay) / 0.3, 0.0, 1.0) * depth_semitones
    return 2.0 ** (amount * np.sin(2.0 * np.pi * rate * t) / 12.0)


# --- filters ---------------------------------------------------------------

def lowpass_gain(freqs, cutoff, order=2, resonance=0.0):
    """Butterworth-like magnitude with an optional resonant bump at the cutoff."""
    ratio = freqs / np.maximum(cutoff, 1.0)
    gain = 1.0 / np.sqrt(1.0 + ratio ** (2 * order))
    bump = np.exp(-(np.log2(np.maximum(ratio, 1e-6)) / 0.2) ** 2)
    return gain * (1.0 + resonance * bump)


def band_gain(freqs, lo, hi, edge=0.08):
    """Smooth band-pass between lo and hi (edges roughly `edge` octaves wide)."""
    f = np.maximum(freqs, 1.0)
    rise = 1.0 / (1.0 + np.exp(-np.log2(f / lo) / (edge / 4)))
    fall = 1.0 / (1.0 + np.exp(np.log2(f / hi) / (edge / 4)))
    return rise * fall


def static_filter(x, gain_of_freq):
    """Whole-signal FFT filter; fine for one-shots and fixed equalisation."""
    size = 1 << int(np.ceil(np.log2(x.shape[0])))  # power-of-two FFTs are several times faster
    bins = np.fft.rfft(x, n=size, axis=0)
    gain = gain_of_freq(np.fft.rfftfreq(size, 1.0 / SR))
    if x.ndim == 2:
        gain = gain[:, None]
    return np.fft.irfft(bins * gain, n=size, axis=0)[:x.shape[0]]


def moving_filter(x, gain_of, size=2048, hop=512):
    """Time-varying filter by STFT masking; gain_of(times, freqs) -> (frames, bins) gains."""
    window = np.sqrt(0.5 - 0.5 * np.cos(2.0 * np.pi * np.arange(size) / size))
    n = len(x)
    frames = (n + size) // hop + 1
    padded = np.zeros(frames * hop + size)
    padded[size // 2:size // 2 + n] = x
    idx = np.arange(size)[None, :] + hop * np.arange(frames)[:, None]
    bins = np.fft.rfft(padded[idx] * window, axis=1)
    times = (np.arange(frames) * hop) / SR
    bins *= gain_of(times[:, None], np.fft.rfftfreq(size, 1.0 / SR)[None, :])
    chunks = np.fft.irfft(bins, n=size, axis=1) * window
    out = np.zeros_like(padded)
    _overlap_add(out, chunks, hop)
    return out[size // 2:size // 2 + n] / 2.0  # sqrt-Hann squared sums to 2 at hop size/4


def _overlap_add(out, chunks, hop):
    size = chunks.shape[1]
    for offset in range(0, size, hop):
        part = chunks[:, offset:offset + hop]
        out[offset:offset + part.shape[0] * hop].reshape(-1, hop)[:] += part
    return out


def sliding_max(x, width):
    """Centred running maximum in O(n) (van Herk / Gil-Werman)."""
    r = width // 2
    tail = (-(len(x) + 2 * r)) % width
    xp = np.pad(x, (r, r + tail))
    blocks = xp.reshape(-1, width)
    prefix = np.maximum.accumulate(blocks, axis=1).ravel()
    suffix = np.maximum.accumulate(blocks[:, ::-1], axis=1)[:, ::-1].ravel()
    return np.maximum(suffix[:len(x)], prefix[width - 1:width - 1 + len(x)])


# --- drums -----------------------------------------------------------------

def kick(rng):
    """Sine swept from 155 Hz down to 45 Hz, lightly saturated, plus a short click."""
    n = int(0.5 * SR)
    t = np.arange(n) / SR
    body = np.tanh(1.6 * sine(45.0 + 110.0 * np.exp(-t / 0.035), n) * np.exp(-t / 0.3))
    click = static_filter(rng.standard_normal(n), lambda f: band_gain(f, 1500, 9000))
    return fade_out(0.9 * body + 0.25 * click * np.exp(-t / 0.004))


def snare(rng):
    """Two-partial drum tone under a longer band of noise."""
    n = int(0.4 * SR)
    t = np.arange(n) / SR
    body = (np.sin(2 * np.pi * 185.0 * t) + 0.5 * np.sin(2 * np.pi * 333.0 * t)) * np.exp(-t / 0.05)
    noise = static_filter(rng.standard_normal(n), lambda f: band_gain(f, 1200, 12000, edge=0.5))
    return fade_out(0.5 * body + 0.6 * noise / np.abs(noise).max() * np.exp(-t / 0.13))


def hat(rng, decay, length):
    n = int(length * SR)
    t = np.arange(n) / SR
    noise = static_filter(rng.standard_normal(n), lambda f: band_gain(f, 7000, 20000, edge=0.6))
    return fade_out(noise / np.abs(noise).max() * np.exp(-t / decay))


def crash(rng):
    n = int(2.5 * SR)
    t = np.arange(n) / SR
    noise = static_filter(rng.standard_normal(n), lambda f: band_gain(f, 3500, 20000, edge=0.8))
    return fade_out(0.7 * noise / np.abs(noise).max() * np.exp(-t / 0.9))


# --- pitched voices ----------------------------------------------------------

def supersaw(freq, n, rng, detune_cents=9.0):
    """Three detuned saws as (left, right): the outer two are spread for width."""
    spread = 2.0 ** (detune_cents / 1200.0)
    centre = saw(freq, n, rng.random())
    left = saw(freq / spread, n, rng.random())
    right = saw(freq * spread, n, rng.random())
    return left + 0.7 * centre, right + 0.7 * centre


def pluck(freq, n, hold):
    """Saw minus a half-cycle-shifted saw (a pulse-like tone) with a fast decay: arpeggios."""
    env = envelope(n, 0.003, 0.09, 0.25, 0.08, hold)
    tone = saw(freq, n) - 0.6 * saw(freq, n, 0.5)
    return tone * env


def bell(freq, n, partials):
    """Additive bell: (ratio, level, decay seconds) partials, upper ones die first."""
    t = np.arange(n) / SR
    out = np.zeros(n)
    for ratio, level, decay in partials:
        if freq * ratio < 20500:
            out += level * np.sin(2 * np.pi * freq * ratio * t) * np.exp(-t / decay)
    return fade_out(out * np.clip(t / 0.002, 0.0, 1.0), 0.3)


def lead_voice(freq, n, hold, drive, softness):
    """Detuned saw lead with vibrato; `softness` blends toward a sine, `drive` saturates."""
    f = freq * vibrato(n)
    spread = 2.0 ** (6.0 / 1200.0)
    bright = saw(f * spread, n) + saw(f / spread, n, 0.3)
    tone = (1.0 - softness) * bright + softness * 2.0 * sine(f, n)
    if drive:
        tone = np.tanh(drive * tone) / np.tanh(drive)
    return tone * envelope(n, 0.01, 0.25, 0.7, 0.12, hold)


def bass_voice(freq, n, hold, drive):
    """Sub sine plus a saw whose brightness fades quickly: a plucky, round bass."""
    t = np.arange(n) / SR
    tone = sine(freq, n) + 0.55 * saw(freq, n) * (0.35 + 0.65 * np.exp(-t / 0.08))
    if drive:
        tone = np.tanh(drive * tone) / np.tanh(drive)
    return tone * envelope(n, 0.004, 0.3, 0.8, 0.04, hold)


# --- mixing and mastering ------------------------------------------------------

def add_at(bus, start, sound, gain=1.0):
    """Mix `sound` into `bus` starting at sample `start`, cutting at the end of the bus."""
    if start >= len(bus) or start + len(sound) <= 0:
        return
    lo = max(0, -start)
    hi = min(len(sound), len(bus) - start)
    bus[start + lo:start + hi] += gain * sound[lo:hi]


def pan(mono, position):
    """Equal-power pan, position -1 (left) .. 1 (right); returns (n, 2)."""
    angle = (position + 1.0) * np.pi / 4.0
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1)


def reverb(stereo, seconds, rng, damping_hz=6000.0):
    """Convolution with decaying filtered noise, different per side for width."""
    n_ir = int(seconds * SR)
    t = np.arange(n_ir) / SR
    size = 1 << int(np.ceil(np.log2(len(stereo) + n_ir)))
    out = np.zeros_like(stereo)
    for ch in range(2):
        ir = static_filter(rng.standard_normal(n_ir), lambda f: lowpass_gain(f, damping_hz))
        ir *= np.exp(-t * 6.9 / seconds) * np.clip(t / 0.01, 0, 1)
        ir /= np.sqrt(np.sum(ir ** 2))
        wet = np.fft.irfft(np.fft.rfft(stereo[:, ch], size) * np.fft.rfft(ir, size), size)
        out[:, ch] = wet[:len(stereo)]
    return out


def echo(stereo, delay_seconds, feedback=0.4, taps=4):
    """Ping-pong delay: each repeat swaps sides and loses `feedback`."""
    out = np.zeros_like(stereo)
    d = int(delay_seconds * SR)
    for k in range(1, taps + 1):
        if k * d >= len(stereo):
            break
        src = stereo[:-k * d, ::(-1) ** k]
        out[k * d:] += feedback ** k * src
    return out


def soft_clip(x, knee=0.8):
    """Identity below the knee, tanh-rounded above it, never past 1."""
    mag = np.abs(x)
    over = mag > knee
    out = x.copy()
    out[over] = np.sign(x[over]) * (knee + (1 - knee) * np.tanh((mag[over] - knee) / (1 - knee)))
    return out


def master(stereo, peak_dbfs=-1.5):
    """Drive so only the top 0.5 % of peaks hit the look-ahead limiter, then normalise."""
    ceiling = 0.9
    stereo = stereo * (ceiling / np.quantile(np.abs(stereo), 0.995))
    level = sliding_max(np.abs(stereo).max(axis=1), 1025)
    gain = np.minimum(1.0, ceiling / np.maximum(level, 1e-9))
    kernel = np.hanning(513)
    # the running max spans twice the smoothing, so the smoothed gain never lets a peak through
    gain = np.convolve(gain, kernel / kernel.sum(), mode="same")
    limited = soft_clip(stereo * gain[:, None])
    return limited * (db(peak_dbfs) / np.abs(limited).max())
