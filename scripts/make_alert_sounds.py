#!/usr/bin/env python3
"""Writes the program's default alert sounds into res/: short tones, 16-bit
mono PCM at 22,050 Hz. Run from the top of the source tree."""
import math
import struct
import wave

RATE = 22050


def tone(notes, gap=0.04, volume=0.45):
    """notes: (frequency in Hz, seconds) pairs played one after the other."""
    samples = []
    for frequency, seconds in notes:
        count = int(RATE * seconds)
        for i in range(count):
            t = i / RATE
            # Soft attack, exponential decay: a chime rather than a beep.
            envelope = min(1.0, i / (RATE * 0.005)) * math.exp(-4.0 * t / seconds)
            value = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(4 * math.pi * frequency * t)
            samples.append(int(32767 * volume * envelope * value / 1.3))
        samples.extend([0] * int(RATE * gap))
    return samples


SOUNDS = {
    "res/attend_meeting.wav": tone([(660, 0.14), (880, 0.22)]),
    "res/receive_message.wav": tone([(1047, 0.25)]),
    "res/raise_hand.wav": tone([(784, 0.09), (784, 0.09), (988, 0.16)]),
}

for path, samples in SOUNDS.items():
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))
