#!/usr/bin/env python3
"""Writes the factory presets (<name>.tvrn2preset) next to this script.

The files are committed; run this again only after changing the tables below. The text is what the
plug-in itself writes when it saves a preset: declaration, blank line, one PARAM line per value, CR LF
line ends, and numbers formatted the way the plug-in formats single-precision values, so a factory
preset that is loaded and saved again reads back to the same values.
"""

import math
import os
import struct
import sys

NUM_POINTS = 100
POINT_FIELDS = ("en", "nodeX", "nodeY", "cType", "cve1X", "cve1Y", "cve2X", "cve2Y")
NO_VALUE = None

# Values every factory preset shares. "mix" is stored without a value, so loading a factory preset
# resets it to the parameter's default.
COMMON = {
    "barOff": 0, "beatOff": 0, "chain": 0, "mCC": 20, "mCh": 1, "mE": 0, "midi": 0, "qoffset": 0,
    "resMod": 0, "smooth": 5, "sqoffset": 0, "syncEn": 1, "time": 100, "mix": NO_VALUE,
}

# Children after the points, in the order they are written.
GLOBAL_ORDER = ("amp", "ampMod", "barOff", "beatOff", "chain", "cut", "cutMod", "mCC", "mCh", "mE", "midi",
                "mode", "qoffset", "res", "resMod", "smooth", "sqoffset", "sync", "syncEn", "time", "mix",
                "mixMod")

LPF_SOUND = dict(mode=0, cut=15000, cutMod=0, res=10, amp=0, ampMod=100)


def filtered(mode, res):
    return dict(mode=mode, cut=20, cutMod=100, res=res, amp=100, ampMod=0)


# name: (sync index, global values, mixMod, enabled points as (nodeX, nodeY, cType), control point 1 of
# the curved points by point number). Number literals are written as strings where the exact digits
# matter, so the table reads like the files.
PRESETS = [
    ("Init", 7, LPF_SOUND, NO_VALUE, [(0, 0, 0), (0.5, 1, 1)], {1: (0.5, 0)}),
    ("2 Bar Riser +", 16, filtered(1, 7), NO_VALUE,
     [(0, 0, 0), (0.8125, 1, 0), (0.875, 0, 0), (0.9375, 1, 0)], {}),
    ("4 Bar Uplifter", 17, filtered(1, 23), NO_VALUE, [(0, 0, 0), ("0.9968503713607788", 1, 0)], {}),
    ("Beating Sub", 15, LPF_SOUND, -1, [(0, 0, 0), (0.03125, 1, 0), (0.25, 1, 1)], {2: (0.5, 0.25)}),
    ("Croydub 2010", 5, filtered(1, 41), -1, [(0, 0, 0), (0.5, 0.3125, 1)], {1: (0.8125, 1)}),
    ("Dotted Francis", 12, filtered(1, 23), 0, [(0, 0.375, 1), (0.5, 0, 1)], {0: (0, 0), 1: (0.625, 0.625)}),
    ("Fakechain 1", 10, LPF_SOUND, 0, [(0, 0, 1), (0.25, 1, 0), (0.9375, 1, 1)],
     {0: (0.25, 0.1875), 2: (1, 1)}),
    ("Fakechain 2", 10, LPF_SOUND, 0, [(0, 0, 0), (0.25, 0.0625, 1), (0.5, 1, 0), (0.9375, 1, 1)],
     {1: (0.25, 1), 3: (1, 1)}),
    ("Fakechain 3", 10, LPF_SOUND, 0, [(0, 1, 1), (0.25, 0, 1)], {0: (0.125, 0.6875), 1: (0.9375, 0)}),
    ("Fakechain 4", 10, dict(LPF_SOUND, res=0), 0, [(0, 0, 1), (0.5, 1, 0), (0.9375, 1, 1)],
     {0: (0.5, 0), 2: (1, 1)}),
    ("Funky Goat Horns", 7, LPF_SOUND, 0, [(0, 0, 1), (0.125, 1, 1), (0.5, 0, 1), (0.875, 1, 1)],
     {0: (0.0625, 0.625), 1: (0.125, 0), 2: (0.875, 0), 3: (0.9375, 0.625)}),
    ("Gate Triplet", 5, LPF_SOUND, 0, [(0, 0, 0), ("0.006299212574958801", 1, 0), (0.125, 1, 1), (0.5, 0, 0)],
     {2: (0.125, 0)}),
    ("Gentle Vocal Chop", 4, LPF_SOUND, 0, [(0, 0, 0), (0.125, 1, 1)], {1: (0.5625, 0.1875)}),
    ("Laser Shots", 7, filtered(1, 49), 0, [(0, 0, 0), (0.0625, 1, 1)], {1: (0.25, 0)}),
    ("Let's Dance", 13, LPF_SOUND, 0,
     [(0, 0, 0), ("0.1874015778303146", 0.3125, 0), (0.25, 1, 0), (0.5, 1, 0), (0.625, 0, 0), (0.625, 1, 0),
      (0.75, 0, 0), (0.75, 1, 0), (0.875, 0, 0), (0.875, 1, 0)], {}),
    ("Mau6 Pads", 7, filtered(1, 0), 0, [(0, 0, 1), (0.0625, 1, 1), (0.9375, 0.25, 0)],
     {0: (0, 0.4375), 1: (0.25, 0)}),
    ("Pancake Rise", 15, LPF_SOUND, 0,
     [(0, 0, 1), ("0.4960629940032959", 1, 0), (0.5, 0, 1), ("0.6236220598220825", 0, 0),
      ("0.6267716288566589", 1, 1), (0.75, 0, 1), (0.8125, 1, 1), (0.875, 0, 0), (0.9375, 1, 1)],
     {0: (0.125, 1), 2: (0.5625, 1), 4: (0.75, 0.1875), 5: (0.75, 0.4375), 6: (0.875, 0.625), 8: (1, 0.75)}),
    ("Pumping HPF", 10, filtered(3, 6), 0, [(0, 1, 1), (0.9375, 0, 0)], {0: (0.25, 0.3125)}),
    ("Subchain", 10, LPF_SOUND, 0, [(0, 0, 1), (0.125, 0.125, 0), (0.15625, 1, 0), (0.9375, 1, 1)],
     {0: (0.125, 0), 3: (1, 0.5625)}),
    ("Trip Swing", 10, LPF_SOUND, 0, [(0, 0, 0), (0.625, 0, 1), (0.8125, 1, 1)],
     {1: (0.8125, 0.3125), 2: (1, 0.75)}),
    ("Wuw Cha Chaa", 13, filtered(1, 16), NO_VALUE,
     [(0, 0.25, 1), ("0.3748031556606293", 0, 1), ("0.3905511796474457", 1, 0), ("0.7496063113212585", 0.25, 0),
      ("0.7637795209884644", 1, 0)],
     {0: (0.25, 0.625), 1: ("0.3763779401779175", "0.5366795063018799")}),
    ("Wuw Cha Chaa 2", 13, filtered(1, 16), NO_VALUE,
     [(0, 0.25, 1), ("0.3748031556606293", 0, 1), ("0.3905511796474457", 1, 1), (0.5625, 0, 0), (0.6875, 1, 0),
      ("0.7496063113212585", 0.25, 0), ("0.7574803233146667", 1, 0), (0.875, 0.25, 1)],
     {0: (0.1875, 1), 1: ("0.3763779401779175", "0.5366795063018799"), 2: ("0.3905511796474457", 0.5),
      7: (0.875, 0.9375)}),
]

# "Init" is what a fresh instance starts from; its handles are given in full rather than derived.
INIT_HANDLES = {
    0: (("0.4992125928401947", 0), ("0.4992125928401947", "0.19305020570755")),
    1: ((0.5, 0), (0.5, "0.5328185558319092")),
}


def single(value):
    """The nearest single-precision value, as the plug-in's parameters hold it."""
    return struct.unpack("<f", struct.pack("<f", float(value)))[0]


def number_text(value):
    """Decimal text of a single-precision value, formatted like the plug-in's own writer: whole numbers
    with one decimal place, fractions with the digits that bring the value back, trailing zeros cut."""
    v = single(value)
    if v == 0:
        return "0.0"
    if abs(v) >= 1.0e6 or abs(v) <= 1.0e-5:
        raise ValueError("no preset value is this large or small: %r" % value)
    if v == math.trunc(v):
        return "%.1f" % v
    magnitude = abs(v)
    if magnitude < 1.0:
        places = 16 if magnitude >= 0.1 else 17 if magnitude >= 0.01 else 18 if magnitude >= 0.001 else 19
    else:
        places = 15 if magnitude < 10 else 14 if magnitude < 100 else 13 if magnitude < 1000 else 12
    text = ("%.*f" % (places, v)).rstrip("0")
    return text + "0" if text.endswith(".") else text


def check_literal(value):
    """A literal written as a string must be exactly the text the writer produces for it."""
    if isinstance(value, str) and number_text(value) != value:
        sys.exit("table value %s would be written as %s" % (value, number_text(value)))
    return single(value)


def point_children(points, curves, handles_override):
    """The 800 point values keyed by ID. Straight segments get both handles on the middle of the segment,
    curved ones a second handle on the first, unused slots sit at (1, 1): none of these change the sound,
    and they keep every handle inside its segment."""
    values = {}
    count = len(points)
    for index in range(NUM_POINTS):
        if index < count:
            x, y, kind = (check_literal(v) for v in points[index])
            if index + 1 < count:
                next_x, next_y = check_literal(points[index + 1][0]), check_literal(points[index + 1][1])
            else:
                next_x, next_y = 1.0, check_literal(points[0][1])
            if index in handles_override:
                (c1x, c1y), (c2x, c2y) = handles_override[index]
            elif kind > 0:
                c1x, c1y = curves[index]
                c2x, c2y = c1x, c1y
            else:
                c1x = c2x = (x + next_x) / 2
                c1y = c2y = (y + next_y) / 2
            fields = dict(en=1, nodeX=x, nodeY=y, cType=kind, cve1X=c1x, cve1Y=c1y, cve2X=c2x, cve2Y=c2y)
        else:
            fields = dict(en=0, nodeX=1, nodeY=1, cType=0, cve1X=1, cve1Y=1, cve2X=1, cve2Y=1)
        for field in POINT_FIELDS:
            values["%d%s" % (index, field)] = fields[field]
    curved = {i for i, p in enumerate(points) if check_literal(p[2]) > 0}
    if curved != set(curves):
        sys.exit("curve table does not match the curved points")
    return values


def preset_text(sync, sound, mix_mod, points, curves, handles_override):
    values = point_children(points, curves, handles_override)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<Tovrin2>"]
    for identifier in sorted(values):
        lines.append('  <PARAM id="%s" value="%s"/>' % (identifier, number_text(check_literal(values[identifier]))))
    globals_ = dict(COMMON, sync=sync, mixMod=mix_mod, **sound)
    for identifier in GLOBAL_ORDER:
        value = globals_[identifier]
        if value is NO_VALUE:
            lines.append('  <PARAM id="%s"/>' % identifier)
        else:
            lines.append('  <PARAM id="%s" value="%s"/>' % (identifier, number_text(value)))
    lines.append("</Tovrin2>")
    return "\r\n".join(lines) + "\r\n"


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, sync, sound, mix_mod, points, curves in PRESETS:
        override = INIT_HANDLES if name == "Init" else {}
        text = preset_text(sync, sound, mix_mod, points, curves, override)
        if text.count("<PARAM ") != 822:
            sys.exit("%s: wrong number of children" % name)
        with open(os.path.join(folder, name + ".tvrn2preset"), "w", encoding="utf-8", newline="") as out:
            out.write(text)
    print("wrote %d presets to %s" % (len(PRESETS), folder))


if __name__ == "__main__":
    main()
