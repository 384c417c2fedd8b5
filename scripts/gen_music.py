#!/usr/bin/env python3
"""Writes data/media/music.wav: the background music, an 8 s loop of soft arpeggios
(16 kHz mono, 16-bit). Generated, so that no sound of elsewhere is shipped; the output
is committed, so the build and the tests never run this."""
import math
import struct
import wave
from pathlib import Path

RATE = 16000
NOTE = 0.25  # seconds per note
CHORDS = [(261.63, 329.63, 392.00), (220.00, 261.63, 329.63), (174.61, 220.00, 261.63), (196.00, 246.94, 293.66)]

samples = []
for chord in CHORDS:
    for step in range(8):
        freq = chord[step % 3] * (2 if step >= 6 else 1)
        n = int(NOTE * RATE)
        for i in range(n):
            t = i / RATE
            envelope = min(1.0, t / 0.01) * math.exp(-4.0 * t)
            value = 0.25 * envelope * (math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t))
            samples.append(max(-32768, min(32767, int(round(value * 32767)))))

out = Path(__file__).resolve().parent.parent / "data" / "media" / "music.wav"
with wave.open(str(out), "wb") as f:
    f.setnchannels(1)
    f.setsampwidth(2)
    f.setframerate(RATE)
    f.writeframes(struct.pack("<%dh" % len(samples), *samples))
print(out, len(samples) / RATE, "s")
