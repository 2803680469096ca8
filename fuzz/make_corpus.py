#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/.

Usage: fuzz/make_corpus.py PATH/TO/tovrin2-render

The state blobs are saved by the renderer (the plug-in's own processor) after loading a preset; the presets
are factory presets plus a short one that names only a few parameters; the envelope documents are written
the way the plug-in writes them; the command lines are ones the renderer's help describes. The seeds are
kept few and small: the fuzzer grows its own corpus from them on every run. Inputs that once made a target
fail ("not-utf8", "processing-instruction", "overlong-zero") and a state cut off inside its opening tag with an attribute
given twice ("duplicate-attributes") are kept beside them by hand; this script leaves them alone.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
PRESETS = os.path.join(ROOT, "resources", "presets")

# The framework's wrapping of XML state: magic, text length, the text, a zero byte.
STATE_MAGIC = 0x21324356

DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>\n\n'


def write(folder, name, data):
    os.makedirs(os.path.join(CORPUS, folder), exist_ok=True)
    with open(os.path.join(CORPUS, folder, name), "wb") as file:
        file.write(data.encode("utf-8") if isinstance(data, str) else data)


def wrap_state(text):
    data = text.encode("utf-8")
    return struct.pack("<II", STATE_MAGIC, len(data)) + data + b"\0"


def saved_state(render, arguments):
    with tempfile.TemporaryDirectory() as home:
        path = os.path.join(home, "state.bin")
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        subprocess.run([render, *arguments, "--state-out", path], check=True, env=environment,
                       stdout=subprocess.DEVNULL)
        with open(path, "rb") as file:
            return file.read()


def states(render):
    write("state", "init", saved_state(render, ["--preset", "Init"]))
    # Curved segments, MIDI retrigger, the sidechain, free time and the band-pass filter in one state.
    write("state", "retrigger-sidechain", saved_state(render, [
        "--preset", "Funky Goat Horns", "--set", "midi=2", "--set", "mE=1", "--set", "chain=1",
        "--set", "syncEn=0", "--set", "time=250", "--set", "mode=2", "--set", "res=80"]))
    # A short state naming only a few parameters, with every attribute the plug-in adds.
    write("state", "short", wrap_state(
        '<Tovrin2 Preset="Short*" MIDIID="0123456789abcdef0123456789abcdef" FirstLoad="0" GridX="8" GridY="4">'
        '<PARAM id="cut" value="500.0"/><PARAM id="mode" value="3.0"/><PARAM id="1en" value="1.0"/>'
        '<PARAM id="1nodeX" value="0.5"/><PARAM id="1nodeY" value="1.0"/><PARAM id="1cType" value="1.0"/>'
        '</Tovrin2>'))


def presets():
    os.makedirs(os.path.join(CORPUS, "preset"), exist_ok=True)
    for name in ("Init", "Funky Goat Horns"):
        shutil.copyfile(os.path.join(PRESETS, name + ".tvrn2preset"), os.path.join(CORPUS, "preset", name))
    write("preset", "short", DECLARATION +
          '<Tovrin2>\r\n  <PARAM id="mode" value="2.0"/>\r\n  <PARAM id="res" value="80.0"/>\r\n'
          '  <PARAM id="midi" value="1.0"/>\r\n  <PARAM id="2en" value="1.0"/>\r\n'
          '  <PARAM id="2nodeX" value="0.75"/>\r\n  <PARAM id="2cType" value="2.0"/>\r\n'
          '  <PARAM id="mix"/>\r\n</Tovrin2>\r\n')


def envelope(points):
    text = DECLARATION.rstrip("\n") + "\n\n<Envelope>"
    for index, (enabled, x, y, c1x, c1y, c2x, c2y, curve_type) in enumerate(points):
        text += (f'\n  <Point index="{index}" enabled="{enabled}" x="{x}" y="{y}" curve1X="{c1x}"'
                 f' curve1Y="{c1y}" curve2X="{c2x}" curve2Y="{c2y}" curveType="{curve_type}"/>')
    return text + "\n</Envelope>\n"


# The first form, which numbered every point's attributes on the root element; still read.
def first_form_envelope(points):
    text = DECLARATION.rstrip("\n") + "\n\n<Envelope"
    for index, (enabled, x, y, c1x, c1y, c2x, c2y, curve_type) in enumerate(points):
        text += (f'\n    {index}enabled="{enabled}" {index}nodeX="{x}" {index}nodeY="{y}"'
                 f' {index}curve1X="{c1x}" {index}curve1Y="{c1y}" {index}curve2X="{c2x}"'
                 f' {index}curve2Y="{c2y}" {index}cType="{curve_type}"')
    return text + "/>\n"


def envelopes():
    curves = [(1, 0, 0.25, 0.125, 1, 1, 1, 1), (1, 0.25, 1, 0.3, 0, 0.45, 0.9, 2),
              (1, 0.5, 0, 1, 1, 1, 1, 0), (1, 0.875, 0.5, 0.9, 1, 1, 1, 1), (0, 1, 1, 1, 1, 1, 1, 0)]
    write("envelope", "triangle", envelope([(1, 0, 0, 1, 1, 1, 1, 0), (1, 0.5, 1, 1, 1, 1, 1, 0)]))
    write("envelope", "curves", envelope(curves))
    write("envelope", "defaults", '<Envelope><Point enabled="1"/></Envelope>')
    write("envelope", "first-form-curves", first_form_envelope(curves))
    write("envelope", "first-form-defaults", '<Envelope 0enabled="1"/>')


def command_lines():
    lines = {
        "render": ["in.wav", "out.wav", "--preset", "Laser Shots", "--bpm", "128", "--block=256", "--quiet"],
        "save-preset": ["--save-preset=p.tvrn2preset", "--set", "cut=500", "--set", "3nodeY=0.25",
                        "--set", "1cType=2", "--set", "sync=10"],
        "files": ["in.wav", "out.wav", "--midi-in", "m.mid", "--midi-out", "o.mid", "--sidechain", "s.flac",
                  "--state-in", "a.bin", "--state-out", "b.bin", "--stopped"],
        "pictures": ["--envelope-in", "e.tvrn2env", "--envelope-png", "e.png", "--png-size", "800x300",
                     "--window-png", "w.png"],
        "commands": ["--list-presets", "--make-demo", "demo.wav", "-q", "--help"],
    }
    for name, arguments in lines.items():
        write("command_line", name, "\0".join(arguments))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    states(os.path.abspath(sys.argv[1]))
    presets()
    envelopes()
    command_lines()


if __name__ == "__main__":
    main()
