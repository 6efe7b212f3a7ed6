#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Listening to what the program played through OpenAL Soft's wave writer.

The writer leaves its sizes unset when the program is killed, and writes the
extensible header aubio does not read; `read` takes the samples as they are.
Onsets are found on the silence between notes (the tests leave the previous
note time to die away); the pitch of each note is aubiopitch's median over
the note's first 350 ms, in MIDI note numbers.

  recorded_audio.py notes FILE.wav    prints "onset_seconds midi_note" per note
"""
import array
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import wave


def read(path):
    """(rate, mono samples as floats in -1..1) of a 16-bit or float WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    pos, channels, rate, bits, fmt_tag = 12, 0, 0, 0, 0
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = pos + 8
        if chunk == b"fmt ":
            fmt_tag, channels, rate = struct.unpack("<HHI", data[body:body + 8])
            bits = struct.unpack("<H", data[body + 14:body + 16])[0]
            if fmt_tag == 0xFFFE:  # extensible: the sub-format's first two bytes are the tag
                fmt_tag = struct.unpack("<H", data[body + 24:body + 26])[0]
        elif chunk == b"data":
            # A writer that was not closed leaves the size unset: take what is there.
            end = len(data) if size in (0, 0xFFFFFFFF) or body + size > len(data) else body + size
            raw = data[body:end]
            if fmt_tag == 1 and bits == 16:
                samples = array.array("h")
                samples.frombytes(raw[: len(raw) // 2 * 2])
                scale = 1 / 32768.0
            elif fmt_tag == 3 and bits == 32:
                samples = array.array("f")
                samples.frombytes(raw[: len(raw) // 4 * 4])
                scale = 1.0
            else:
                raise ValueError(f"unsupported WAV format {fmt_tag}/{bits}")
            frames = len(samples) // channels
            mono = [sum(samples[i * channels + c] for c in range(channels)) * scale / channels for i in range(frames)]
            return rate, mono
        pos = body + size + (size & 1)
    raise ValueError(f"{path} has no data")


def onsets(rate, mono, threshold=0.003, quiet_ms=100):
    """Sample indices where a note starts after at least quiet_ms below the threshold."""
    found, quiet_run, need = [], 0, rate * quiet_ms // 1000
    for i, v in enumerate(mono):
        if -threshold < v < threshold:
            quiet_run += 1
            continue
        if quiet_run >= need:
            found.append(i)
        quiet_run = 0
    return found


def note_starts(rate, mono, after=0.0, following=1.0, level=0.02):
    """Onsets at `after` seconds or later with `following` seconds recorded
    behind them, and something loud in their first 250 ms: the dying tail
    of a note can cross the onset threshold again, and is not a note."""
    return [t for t in onsets(rate, mono)
            if t >= after * rate and t + int(following * rate) <= len(mono)
            and max(abs(v) for v in mono[t:t + rate // 4]) > level]


def last_note_start(path, after=0.0, following=1.0, wait=8.0):
    """(rate, mono, start) of the last note start in the recording at PATH,
    read again for up to `wait` seconds while the wave writer is behind;
    start is None when none came."""
    import time
    deadline = time.monotonic() + wait
    while True:
        rate, mono = read(path)
        starts = note_starts(rate, mono, after, following)
        if starts or time.monotonic() > deadline:
            return rate, mono, (starts[-1] if starts else None)
        time.sleep(0.5)


def write_plain(path, rate, mono):
    """A 16-bit mono WAV file aubio can read."""
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(array.array("h", (max(-32768, min(32767, int(v * 32767))) for v in mono)).tobytes())


def pitches(rate, mono, starts, length=0.35):
    """The median MIDI pitch of each note, from aubiopitch (yinfft)."""
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, "plain.wav")
        write_plain(plain, rate, mono)
        out = subprocess.run(["aubiopitch", "-i", plain, "-p", "yinfft", "-u", "midi"], capture_output=True,
                             text=True, check=True).stdout
    track = [tuple(map(float, line.split())) for line in out.splitlines() if line.strip()]
    result = []
    for s in starts:
        t0 = s / rate
        values = [m for t, m in track if t0 + 0.05 <= t <= t0 + length and m > 0]
        result.append(statistics.median(values) if values else 0.0)
    return result


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "notes":
        sys.exit(__doc__)
    rate, mono = read(sys.argv[2])
    starts = onsets(rate, mono)
    for s, p in zip(starts, pitches(rate, mono, starts)):
        print(f"{s / rate:.4f} {p:.2f}")


if __name__ == "__main__":
    main()
