#!/usr/bin/env python3
"""Measures where Tovrin 2's envelope restarted in a WAV rendered by sidechain-kick.lua.

The output is 0.5 x an envelope that rises in a straight line from 0 at a restart to 1 half a cycle later
(a cycle of `--cycle` seconds): there, output = phase, so each sample after a restart gives the restart's
position as t - output x cycle length. Taken as the median over 10-250 ms after each hit (past the 5 ms
cross-fade). Prints each hit's restart and its offset; PASS when every offset is within the tolerance.

A host that plays the sidechain's source less far ahead than the plug-in's latency leaves the restarts late
by the difference; `--uncompensated SAMPLES` names it, and the restarts are then expected that much after
the hits (and the offsets are measured from there).

    measure-restarts.py FILE.wav HIT [HIT...] [--cycle 1.0] [--tolerance-ms 0.5] [--uncompensated 0]
"""
import argparse
import importlib.util
import pathlib
import statistics
import sys

# The float WAV reader of measure-cycles.py, whose name is no module name.
_spec = importlib.util.spec_from_file_location("measure_cycles", pathlib.Path(__file__).with_name("measure-cycles.py"))
_cycles = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_cycles)
read_first_channel = _cycles.read_first_channel


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("wav")
    parser.add_argument("hits", type=int, nargs="+")
    parser.add_argument("--cycle", type=float, default=1.0)
    parser.add_argument("--tolerance-ms", type=float, default=0.5)
    parser.add_argument("--uncompensated", type=int, default=0)
    args = parser.parse_args()

    rate, samples = read_first_channel(args.wav)
    cycle = args.cycle * rate
    offsets = []
    for onset in args.hits:
        hit = onset + args.uncompensated
        window = range(hit + rate // 100, min(len(samples), hit + rate // 4))
        if len(window) == 0:
            print(f"hit at {hit}: beyond the end of the file")
            offsets.append(float("inf"))
            continue
        restart = statistics.median(t - samples[t] * cycle for t in window)
        offset_ms = (restart - hit) / rate * 1000.0
        # A restart found late keeps the cycle in the phase of the hit, so the line above lands on the hit
        # either way. When it took effect shows in the 5 ms cross-fade: from the last value before it,
        # straight to the new cycle's values. The sample whose fade fits the output best is taken.
        fade = rate // 200

        def misfit(r):
            start_value = samples[r - 1]
            return sum((samples[r + k] - ((k / fade) * (k / cycle) + (1 - k / fade) * start_value)) ** 2
                       for k in range(fade))

        took_effect = min(range(hit - rate // 100, hit + rate // 100), key=misfit)
        effect_ms = (took_effect - hit) / rate * 1000.0
        offsets += [offset_ms, effect_ms]
        expected = f", expected at {hit}" if args.uncompensated else ""
        print(f"hit at {onset}{expected}: cycle restarted at {restart:.1f} ({offset_ms:+.3f} ms), "
              f"took effect at {took_effect} ({effect_ms:+.3f} ms)")
    worst = max(abs(o) for o in offsets)
    verdict = "PASS" if worst <= args.tolerance_ms else "FAIL"
    print(f"{verdict} restarts: {len(args.hits)} hits, worst offset {worst:.3f} ms (tolerance {args.tolerance_ms} ms)")
    return 0 if verdict == "PASS" else 1


if __name__ == "__main__":
    sys.exit(main())
