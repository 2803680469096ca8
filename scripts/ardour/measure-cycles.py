#!/usr/bin/env python3
"""Measures the envelope cycles in a WAV rendered from a constant input through Tovrin 2.

With a constant input and output = input x envelope, every cycle starts where the output touches ~0 and
starts rising. Prints each start's position and its offset from the nearest expected start (multiples of
the expected period from frame 0, the bar line), the median period, and PASS/FAIL; exits 1 on FAIL.

The plug-in's cycle is a whole number of samples, the musical length truncated (140 bpm: 10285.71 -> 10285),
so its grid is multiples of that whole number; the difference from the musical grid is printed too.

    measure-cycles.py FILE.wav BPM [--cycles-per-beat 2] [--tolerance 2]
"""
import argparse
import math
import statistics
import struct
import sys

FORMAT_PCM, FORMAT_FLOAT, FORMAT_EXTENSIBLE = 1, 3, 0xFFFE


def read_first_channel(path):
    """Returns (rate, samples) of channel 1. The wave module reads no float WAVs, so the chunks are parsed here."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    fmt = frames = None
    pos = 12
    while pos + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, pos)
        body = data[pos + 8 : pos + 8 + size]
        if chunk_id == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
            if fmt[0] == FORMAT_EXTENSIBLE:  # the real format code leads the sub-format GUID
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif chunk_id == b"data":
            frames = body
        pos += 8 + size + (size & 1)  # chunks are padded to even sizes
    if fmt is None or frames is None:
        raise ValueError(f"{path} has no fmt or data chunk")
    code, channels, rate, _, block, bits = fmt
    codes = {(FORMAT_FLOAT, 32): "f", (FORMAT_FLOAT, 64): "d", (FORMAT_PCM, 16): "h", (FORMAT_PCM, 32): "i"}
    if (code, bits) not in codes:
        raise ValueError(f"unsupported WAV format {code} with {bits} bits")
    count = len(frames) // block
    values = struct.unpack(f"<{count * channels}{codes[code, bits]}", frames[: count * block])
    scale = 1.0 if code == FORMAT_FLOAT else float(2 ** (bits - 1))
    return rate, [v / scale for v in values[::channels]]


def cycle_starts(samples, low=0.05, rise=0.25):
    """Sub-sample positions where the output leaves ~0 and rises.

    A start is the minimum of a stretch below `low` x peak that is followed by a climb to `rise` x peak.
    The envelope rises linearly, so the start is refined by extending the line through the first rising
    samples back to zero; this keeps the answer exact when a cycle starts between two samples.
    """
    peak = max(samples)
    starts = []
    i, n = 0, len(samples)
    while i < n:
        if samples[i] >= low * peak:
            i += 1
            continue
        j = i
        while j < n and samples[j] < low * peak:
            j += 1
        if j >= n:
            break
        k = j
        while k < n and samples[k] < rise * peak:
            k += 1
        if k < n:
            bottom = min(range(i, j), key=samples.__getitem__)
            slope = (samples[k] - samples[j]) / (k - j)
            starts.append(j - samples[j] / slope if slope > 0 else float(bottom))
        i = j
    return starts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("wav")
    parser.add_argument("bpm", type=float)
    parser.add_argument("--cycles-per-beat", type=float, default=2.0, help="2 = one cycle per eighth note")
    parser.add_argument("--tolerance", type=float, default=2.0, help="allowed error in samples")
    args = parser.parse_args()

    rate, samples = read_first_channel(args.wav)
    musical = rate * 60.0 / args.bpm / args.cycles_per_beat
    # A length that is a whole number up to rounding noise (90 bpm: 16000) must not be truncated to one less.
    expected = round(musical) if abs(musical - round(musical)) < 1e-3 else math.floor(musical)
    starts = cycle_starts(samples)
    # A start at the very beginning cannot be told from the envelope's rise, so it is left out.
    starts = [s for s in starts if s > 2]
    if len(starts) < 2:
        print(f"FAIL tempo {args.bpm:g} bpm: fewer than two cycle starts found (peak {max(samples):.3f})")
        return 1

    period = statistics.median(b - a for a, b in zip(starts, starts[1:]))
    print(f"peak {max(samples):.4f}  min {min(samples):.4f}")
    print(f"expected period {expected} samples ({expected / rate * 1000:.1f} ms) at {args.bpm:g} bpm, {rate} Hz")
    if expected != musical:
        drift_ms = (musical - expected) * (60.0 * rate / musical) / rate * 1000
        print(f"  (musical period {musical:.2f}: the cycles drift {musical - expected:.2f} samples per cycle, "
              f"{drift_ms:.1f} ms per minute, against the bar grid)")
    print(f"measured period {period:.2f} samples ({period / rate * 1000:.1f} ms) over {len(starts)} starts")
    worst = 0.0
    for start in starts:
        offset = start - round(start / expected) * expected + 0.0  # + 0.0 turns -0.0 into 0.0 for printing
        worst = max(worst, abs(offset))
        print(f"  start {start:10.2f}  offset from the grid {offset:+9.2f}")

    ok = abs(period - expected) <= args.tolerance and worst <= args.tolerance
    verdict = "PASS" if ok else "FAIL"
    print(f"{verdict} tempo {args.bpm:g} bpm: period {period:.2f} vs {expected}, worst offset {worst:.2f} samples")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
