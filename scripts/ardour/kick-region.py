#!/usr/bin/env python3
"""Puts a kick part on a track of a saved (and closed) Ardour 7 session, as a producer's recorded kick is:
a WAV in the session's audio files and a region on the track's playlist, so that Ardour plays it from disk
and can read it ahead of the plug-ins downstream (its latency compensation).

Each hit is a 60 Hz body decaying over about 100 ms, starting at its sample position (48 kHz).

    kick-region.py SESSION_FOLDER SESSION_NAME PLAYLIST_NAME LENGTH_SAMPLES HIT [HIT...]
"""
import math
import pathlib
import struct
import sys
import wave
import xml.etree.ElementTree as ET

RATE = 48000
HIT_LENGTH = RATE // 10
# Ardour 7 writes audio-time positions as "a" and a count of these ticks.
SUPERCLOCKS_PER_SECOND = 282240000
# Far above what the check's sessions hand out, so they cannot clash with Ardour's own objects.
SOURCE_ID, REGION_ID = "900000001", "900000002"


def kick_samples(length, hits):
    samples = [0.0] * length
    for hit in hits:
        for since in range(min(HIT_LENGTH, length - hit)):
            seconds = since / RATE
            samples[hit + since] += 0.9 * math.exp(-seconds * 40) * math.sin(2 * math.pi * 60 * seconds + 1.3)
    return samples


def write_wav(path, samples):
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def audio_time(samples):
    return "a%d" % (samples * SUPERCLOCKS_PER_SECOND // RATE)


def audio_length(samples):
    # A length is a distance and the position it is measured from.
    return audio_time(samples) + "@" + audio_time(0)


def main():
    folder, name, playlist_name, length = pathlib.Path(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
    hits = [int(h) for h in sys.argv[5:]]
    file_name = "tovrin-kick-part.wav"
    # Ardour names the folder of a session's own audio files after the session's folder.
    write_wav(folder / "interchange" / folder.name / "audiofiles" / file_name, kick_samples(length, hits))

    session_file = folder / (name + ".ardour")
    tree = ET.parse(session_file)
    root = tree.getroot()
    ET.SubElement(root.find("Sources"), "Source", {
        "name": file_name, "type": "audio", "flags": "", "id": SOURCE_ID, "captured-for": "", "take-id": "",
        "channel": "0", "origin": "", "gain": "1"})
    playlist = next(p for p in root.find("Playlists") if p.get("name") == playlist_name)
    region = ET.SubElement(playlist, "Region", {
        "name": "kick part", "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0", "automatic": "0",
        "whole-file": "0", "import": "0", "external": "0", "sync-marked": "0", "left-of-split": "0",
        "right-of-split": "0", "hidden": "0", "position-locked": "0", "valid-transients": "0",
        "start": audio_time(0), "length": audio_length(length), "position": audio_time(0),
        "sync-position": audio_time(0), "ancestral-start": audio_time(0), "ancestral-length": audio_length(0),
        "stretch": "1", "shift": "1", "layering-index": "0", "tags": "", "id": REGION_ID, "type": "audio",
        "scale-amplitude": "1", "envelope-active": "0", "default-fade-in": "0", "default-fade-out": "0",
        "fade-in-active": "0", "fade-out-active": "0", "channels": "1", "source-0": SOURCE_ID,
        "master-source-0": SOURCE_ID})
    ET.SubElement(region, "Envelope", {"default": "yes"})
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()
