#!/usr/bin/env python3
"""Synthesises the program's two sounds.

start.wav: 16-bit PCM, 44100 Hz stereo, 5.7 s - a rising bell chime over a soft pad.
click.wav: 16-bit PCM, 11025 Hz mono, 0.57 s - a soft wooden click.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path


def write_wav(path, rate, channels, frames):
    """frames: list of tuples of floats in -1..1 (one value per channel)."""
    with wave.open(str(path), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for v in frame:
                data += struct.pack("<h", int(max(-1.0, min(1.0, v)) * 32767))
        w.writeframes(bytes(data))


def bell(freq, t):
    """A warm bell: harmonic body with a touch of inharmonic shimmer; each partial decays at its own rate."""
    partials = ((1.0, 1.00, 1.6), (2.0, 0.42, 1.0), (3.0, 0.16, 0.7), (4.16, 0.07, 0.45), (5.43, 0.04, 0.3))
    v = 0.0
    for ratio, amp, decay in partials:
        v += amp * math.exp(-t / decay) * math.sin(2 * math.pi * freq * ratio * t)
    attack = min(1.0, t / 0.004)
    return v * attack


def start_sound():
    rate, length = 44100, 5.7
    n = int(rate * length)
    left = [0.0] * n
    right = [0.0] * n
    # G major pentatonic rising, then a resolving pair: (start s, Hz, pan -1..1, level)
    notes = [
        (0.00, 392.00, -0.6, 0.55),
        (0.22, 493.88, -0.3, 0.50),
        (0.44, 587.33, 0.0, 0.50),
        (0.66, 783.99, 0.3, 0.48),
        (0.88, 987.77, 0.6, 0.40),
        (1.40, 1174.66, 0.2, 0.32),
        (1.40, 783.99, -0.2, 0.30),
        (2.10, 587.33, 0.0, 0.22),
    ]
    for start, freq, pan, level in notes:
        gl = level * math.sqrt((1 - pan) / 2)
        gr = level * math.sqrt((1 + pan) / 2)
        first = int(start * rate)
        last = min(n, first + int(3.6 * rate))
        for i in range(first, last):
            v = bell(freq, (i - first) / rate)
            left[i] += gl * v
            right[i] += gr * v
    # soft pad: G major triad, slow swell and long release, slightly detuned between channels
    for i in range(n):
        t = i / rate
        env = min(1.0, t / 1.2) * max(0.0, min(1.0, (length - 0.3 - t) / 3.0))
        if env <= 0:
            continue
        l = r = 0.0
        for f in (196.00, 246.94, 293.66):
            l += math.sin(2 * math.pi * f * t)
            r += math.sin(2 * math.pi * f * 1.003 * t)
        left[i] += 0.045 * env * l
        right[i] += 0.045 * env * r
    # a small room: two cross-fed delays
    for delay, gain in ((0.083, 0.28), (0.127, 0.22), (0.191, 0.14)):
        d = int(delay * rate)
        for i in range(n - 1, d - 1, -1):
            left[i] += gain * right[i - d]
            right[i] += gain * left[i - d]
    peak = max(max(abs(v) for v in left), max(abs(v) for v in right))
    scale = 0.7 / peak
    fade = int(0.4 * rate)
    frames = []
    for i in range(n):
        f = scale * min(1.0, (n - i) / fade)
        frames.append((left[i] * f, right[i] * f))
    return rate, 2, frames


def click_sound():
    rate, length = 11025, 0.57
    n = int(rate * length)
    rnd = random.Random(7)
    out = [0.0] * n
    lp = 0.0
    for i in range(n):
        t = i / rate
        # a short body tone with a falling pitch, and a breath of filtered noise for the contact
        tone = math.sin(2 * math.pi * (820 - 2600 * t) * t) * math.exp(-t / 0.018)
        lp += 0.35 * (rnd.uniform(-1, 1) - lp)
        noise = lp * math.exp(-t / 0.004)
        out[i] = 0.45 * tone + 0.35 * noise
    out[0] = 0.0
    peak = max(abs(v) for v in out)
    return rate, 1, [(v * 0.6 / peak,) for v in out]


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "src/gui/look/resources/sounds")
    folder.mkdir(parents=True, exist_ok=True)
    for name, make in (("start.wav", start_sound), ("click.wav", click_sound)):
        rate, channels, frames = make()
        write_wav(folder / name, rate, channels, frames)


if __name__ == "__main__":
    main()
