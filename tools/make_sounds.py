#!/usr/bin/env python3
"""Synthesises the game's sounds into assets/sounds/ as small 16-bit mono WAV files.

Every sound is built from a few oscillators, filtered noise and envelopes; the noise comes from
one generator per sound seeded from the sound's name, so a run always writes the same bytes.
Run it from anywhere: `tools/make_sounds.py` (or `--out DIR` to write elsewhere).
"""

import argparse
import math
import random
import struct
import wave
import zlib
from pathlib import Path

EFFECT_RATE = 22050
MUSIC_RATE = 11025


def rng_for(name):
    return random.Random(zlib.crc32(name.encode()))


def envelope(n, rate, attack, decay_power=2.0):
    """Linear attack, then a power-curve decay to silence at the end."""
    a = max(1, int(attack * rate))
    out = []
    for i in range(n):
        if i < a:
            out.append(i / a)
        else:
            t = (i - a) / max(1, n - a)
            out.append((1.0 - t) ** decay_power)
    return out


def noise(n, rng, smooth):
    """White noise through a one-pole low-pass: `smooth` near 1 is dull, near 0 bright."""
    out, y = [], 0.0
    for _ in range(n):
        y = smooth * y + (1.0 - smooth) * rng.uniform(-1.0, 1.0)
        out.append(y)
    peak = max(1e-9, max(abs(v) for v in out))
    return [v / peak for v in out]


def tone(n, rate, f0, f1=None, shape="sine"):
    """A tone gliding from f0 to f1 Hz; square and triangle are softened by a few harmonics."""
    f1 = f0 if f1 is None else f1
    out, phase = [], 0.0
    for i in range(n):
        f = f0 + (f1 - f0) * i / max(1, n - 1)
        phase += 2.0 * math.pi * f / rate
        if shape == "sine":
            out.append(math.sin(phase))
        elif shape == "square":
            out.append(sum(math.sin(k * phase) / k for k in (1, 3, 5, 7)) * 0.9)
        else:
            out.append(sum((-1) ** (k // 2) * math.sin(k * phase) / (k * k) for k in (1, 3, 5)))
    return out


def mix(*layers):
    n = max(len(layer) for layer in layers)
    return [sum(layer[i] for layer in layers if i < len(layer)) for i in range(n)]


def scale(samples, gains):
    if isinstance(gains, (int, float)):
        return [s * gains for s in samples]
    return [s * g for s, g in zip(samples, gains)]


def concat(*parts):
    out = []
    for part in parts:
        out.extend(part)
    return out


def silence(seconds, rate):
    return [0.0] * int(seconds * rate)


def hit_sound(name, seconds, smooth, body_hz, body_gain, decay=2.5):
    """A break or impact: a burst of filtered noise over a falling body tone."""
    rng = rng_for(name)
    n = int(seconds * EFFECT_RATE)
    env = envelope(n, EFFECT_RATE, 0.003, decay)
    body = tone(n, EFFECT_RATE, body_hz, body_hz * 0.6)
    return scale(mix(scale(noise(n, rng, smooth), 0.8), scale(body, body_gain)), env)


def crackle(name, seconds, count, smooth):
    """Several short noise ticks, as leaves or glass falling apart."""
    rng = rng_for(name)
    n = int(seconds * EFFECT_RATE)
    out = [0.0] * n
    for k in range(count):
        start = int(rng.uniform(0.0, 0.6) * n)
        length = int(rng.uniform(0.02, 0.06) * EFFECT_RATE)
        burst = scale(noise(length, rng, smooth), envelope(length, EFFECT_RATE, 0.001, 3.0))
        gain = 1.0 - 0.6 * k / count
        for i, v in enumerate(burst):
            if start + i < n:
                out[start + i] += v * gain
    return out


def chime(notes, note_seconds, shape="sine", rate=EFFECT_RATE, decay=2.0):
    """Notes one after another (Hz), each with its own plucked envelope."""
    parts = []
    for f in notes:
        n = int(note_seconds * rate)
        parts.append(scale(tone(n, rate, f, shape=shape), envelope(n, rate, 0.004, decay)))
    return concat(*parts)


def effects():
    r = EFFECT_RATE
    n = lambda s: int(s * r)
    sounds = {}
    sounds["step"] = hit_sound("step", 0.07, 0.85, 90, 0.4, 3.0)
    sounds["jump"] = scale(tone(n(0.16), r, 260, 520, "square"), envelope(n(0.16), r, 0.005, 1.5))
    sounds["land"] = hit_sound("land", 0.12, 0.92, 70, 0.7, 2.0)
    sounds["break_dirt"] = hit_sound("break_dirt", 0.22, 0.9, 110, 0.3)
    sounds["break_stone"] = hit_sound("break_stone", 0.25, 0.45, 180, 0.5, 3.0)
    sounds["break_wood"] = mix(hit_sound("break_wood", 0.22, 0.7, 220, 0.8, 3.0),
                               scale(tone(n(0.1), r, 440, 300), envelope(n(0.1), r, 0.002, 3)))
    sounds["break_leaves"] = crackle("break_leaves", 0.3, 9, 0.3)
    sounds["break_glass"] = mix(crackle("break_glass", 0.35, 7, 0.05),
                                scale(chime([1760, 2349], 0.12, decay=3.0), 0.4))
    sounds["place"] = hit_sound("place", 0.09, 0.8, 150, 0.9, 3.0)
    sounds["pickup"] = scale(chime([880, 1320], 0.07, "triangle"), 0.8)
    sounds["gold"] = scale(chime([1568, 2093, 2637], 0.08), 0.7)
    eat = rng_for("eat")
    bites = [scale(noise(n(0.06), eat, 0.75), envelope(n(0.06), r, 0.002, 2.0)) for _ in range(3)]
    sounds["eat"] = concat(bites[0], silence(0.05, r), bites[1], silence(0.05, r), bites[2])
    sounds["hurt"] = scale(tone(n(0.25), r, 330, 150, "square"), envelope(n(0.25), r, 0.005, 1.5))
    sounds["hit"] = hit_sound("hit", 0.12, 0.6, 200, 0.6, 3.0)
    sounds["death"] = scale(tone(n(0.5), r, 300, 60, "triangle"), envelope(n(0.5), r, 0.01, 1.2))
    fuse = rng_for("fuse")
    hiss = noise(n(0.5), fuse, 0.05)
    sounds["fuse"] = scale(hiss, [0.35 * (0.7 + 0.3 * math.sin(i * 0.02)) for i in range(len(hiss))])
    sounds["blast"] = hit_sound("blast", 0.9, 0.96, 55, 1.0, 1.6)
    sounds["click"] = scale(tone(n(0.03), r, 1200), envelope(n(0.03), r, 0.001, 4.0))
    sounds["tick"] = scale(tone(n(0.02), r, 2000, shape="square"), envelope(n(0.02), r, 0.001, 4))
    sounds["reward"] = chime([523, 659, 784, 1047], 0.11, "triangle", decay=1.5)
    return sounds


def music_loop(name, bass, melody, beat, shape):
    """A quiet loop: a bass note per bar and a plucked melody, exactly `len(melody) * beat` long."""
    r = MUSIC_RATE
    rng = rng_for(name)
    bar = 4
    total = len(melody) * int(beat * r)
    out = [0.0] * total
    for i, f in enumerate(melody):
        if f <= 0:
            continue
        n = int(beat * r * rng.choice([1.0, 1.5]))
        note = scale(tone(n, r, f, shape=shape), envelope(n, r, 0.01, 2.2))
        start = i * int(beat * r)
        for k, v in enumerate(note):
            out[(start + k) % total] += v * 0.35
    for b, f in enumerate(bass):
        n = bar * int(beat * r)
        note = scale(tone(n, r, f), envelope(n, r, 0.05, 1.0))
        start = b * n
        for k, v in enumerate(note):
            out[(start + k) % total] += v * 0.3
    return out


def music():
    c, d, e, g, a = 523.3, 587.3, 659.3, 784.0, 880.0
    return {
        "music_menu": music_loop("music_menu", [130.8, 110.0, 87.3, 98.0],
                                 [e, g, a, g, e, d, c, 0, d, e, g, e, d, c, d, 0], 0.5, "sine"),
        "music_play": music_loop("music_play", [130.8, 98.0, 110.0, 87.3],
                                 [c, e, g, e, a, g, e, d, c, d, e, g, e, d, c, 0], 0.4, "triangle"),
        "music_night": music_loop("music_night", [110.0, 87.3, 98.0, 82.4],
                                  [a / 2, 0, e / 2 * 1.2, 0, c / 2 * 1.5, 0, e / 2, 0,
                                   a / 2, 0, g / 2, 0, e / 2, 0, d / 2, 0], 0.6, "sine"),
    }


def write_wav(path, samples, rate, peak):
    top = max(1e-9, max(abs(s) for s in samples))
    frames = b"".join(struct.pack("<h", int(round(s / top * peak * 32767))) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=root / "assets" / "sounds")
    out = parser.parse_args().out
    (out / "music").mkdir(parents=True, exist_ok=True)
    for name, samples in effects().items():
        write_wav(out / f"{name}.wav", samples, EFFECT_RATE, 0.8)
    for name, samples in music().items():
        write_wav(out / "music" / f"{name}.wav", samples, MUSIC_RATE, 0.5)


if __name__ == "__main__":
    main()
