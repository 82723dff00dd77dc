#!/usr/bin/env python3
"""Writes the overlay's sound clips into assets/sounds: RIFF/WAVE files with
IEEE-float samples (format tag 3), 2 channels, 44 100 Hz, 32 bits.

Each clip is a few soft sine notes with a fade, so that switching on (rising)
and switching off (falling) sound different. Run once; the files are committed.
"""
import math
import os
import struct
import sys

RATE = 44100
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# name: (seconds, [(start s, length s, frequency Hz)])
CLIPS = {
    "startup": (2.75, [(0.0, 0.6, 523.25), (0.5, 0.6, 659.25), (1.0, 0.7, 783.99), (1.6, 1.1, 1046.5)]),
    "exit": (3.95, [(0.0, 1.0, 783.99), (0.9, 1.0, 659.25), (1.8, 1.0, 523.25), (2.7, 1.2, 392.0)]),
    "switch_on": (1.83, [(0.0, 0.6, 659.25), (0.5, 1.3, 987.77)]),
    "switch_off": (1.19, [(0.0, 0.5, 987.77), (0.4, 0.75, 659.25)]),
    "picture_panel": (1.78, [(0.0, 0.5, 880.0), (0.45, 0.5, 1108.73), (0.9, 0.85, 1318.51)]),
}


def render(seconds, notes):
    n = int(round(seconds * RATE))
    left = [0.0] * n
    for start, length, freq in notes:
        s0 = int(start * RATE)
        count = min(int(length * RATE), n - s0)
        for i in range(count):
            t = i / RATE
            attack = min(1.0, t / 0.01)
            decay = math.exp(-3.0 * t / length)
            left[s0 + i] += 0.25 * attack * decay * math.sin(2 * math.pi * freq * t)
    fade = int(0.02 * RATE)
    for i in range(min(fade, n)):
        left[n - 1 - i] *= i / fade
    return left


def write(path, samples):
    data = bytearray()
    for v in samples:
        v = max(-1.0, min(1.0, v))
        data += struct.pack("<ff", v, v * 0.9)
    fmt = struct.pack("<HHIIHH", 3, 2, RATE, RATE * 8, 8, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(data)) + bytes(data)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "sounds")
    for name, (seconds, notes) in CLIPS.items():
        write(os.path.join(out, name + ".wav"), render(seconds, notes))


if __name__ == "__main__":
    main()
