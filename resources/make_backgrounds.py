#!/usr/bin/env python3
"""Draws the plug-in window's two background pictures into resources/images.

Standard library only and fully deterministic: running it again rewrites byte-identical files.
The pictures are flat panels with horizontal and vertical structure only, so each row is filtered
with "Up" when it repeats the row above and with "Sub" otherwise, which keeps both files small.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "images")


def hex_colour(value):
    return ((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    """An opaque RGB picture kept as one bytearray per row."""

    def __init__(self, width, height, colour):
        self.width = width
        self.height = height
        self.rows = [bytearray(bytes(colour) * width) for _ in range(height)]

    def fill_span(self, y, x0, x1, colour):
        x0 = max(0, x0)
        x1 = min(self.width, x1)
        if 0 <= y < self.height and x0 < x1:
            self.rows[y][x0 * 3 : x1 * 3] = bytes(colour) * (x1 - x0)

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        row = self.rows[y]
        old = tuple(row[x * 3 : x * 3 + 3])
        row[x * 3 : x * 3 + 3] = bytes(mix(old, colour, min(1.0, coverage)))

    def fill_rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            self.fill_span(y, x0, x1, colour)

    def fill_rounded_rect(self, x0, y0, x1, y1, radius, colour):
        """Fills [x0, x1) x [y0, y1) with corners of the given radius, anti-aliased."""
        for y in range(y0, y1):
            cy = y + 0.5
            if cy < y0 + radius:
                dy = y0 + radius - cy
            elif cy > y1 - radius:
                dy = cy - (y1 - radius)
            else:
                self.fill_span(y, x0, x1, colour)
                continue
            for x in range(x0, x0 + radius):
                self.blend(x, y, colour, self._corner_coverage(x0 + radius - (x + 0.5), dy, radius))
                self.blend(x1 - 1 - (x - x0), y, colour, self._corner_coverage(x0 + radius - (x + 0.5), dy, radius))
            self.fill_span(y, x0 + radius, x1 - radius, colour)

    @staticmethod
    def _corner_coverage(dx, dy, radius):
        if dx <= 0:
            return 1.0 if dy <= radius else 0.0
        distance = (dx * dx + dy * dy) ** 0.5
        return max(0.0, min(1.0, radius - distance + 0.5))

    def rounded_frame(self, x0, y0, x1, y1, radius, thickness, edge, inside):
        """A rounded panel filled with 'inside' and outlined with 'edge' of the given thickness."""
        self.fill_rounded_rect(x0, y0, x1, y1, radius, edge)
        self.fill_rounded_rect(x0 + thickness, y0 + thickness, x1 - thickness, y1 - thickness,
                               radius - thickness, inside)

    def png_bytes(self):
        # The pictures hold few colours, so they are stored as palette images: a third of the bytes
        # to inflate when the editor opens, and opening the window is what the user waits for.
        palette = {}
        indexed_rows = []
        for row in self.rows:
            indexed = bytearray(self.width)
            for x in range(self.width):
                colour = bytes(row[x * 3 : x * 3 + 3])
                index = palette.get(colour)
                if index is None:
                    index = palette[colour] = len(palette)
                    if index > 255:
                        raise ValueError("more than 256 colours: cannot store as a palette image")
                indexed[x] = index
            indexed_rows.append(indexed)

        raw = bytearray()
        previous = None
        for row in indexed_rows:
            if row == previous:
                raw.append(2)  # Up: the row repeats the one above, so it filters to zeros.
                raw.extend(bytes(len(row)))
            else:
                raw.append(1)  # Sub: flat horizontal runs filter to zeros.
                filtered = bytearray(row)
                for i in range(len(row) - 1, 0, -1):
                    filtered[i] = (row[i] - row[i - 1]) & 0xFF
                raw.extend(filtered)
            previous = row

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 3, 0, 0, 0)
        colours = b"".join(sorted(palette, key=palette.get))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", colours)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# The window, in design units of the 3840 x 1280 canvas.
WINDOW_SIZE = (3840, 1280)
BASE = hex_colour(0x161518)
HEADER = hex_colour(0x19181C)
HEADER_LINE = hex_colour(0x222126)
CARD = hex_colour(0x1C1B20)
CARD_EDGE = hex_colour(0x242329)
DIVIDER = hex_colour(0x212025)
GRAPH = (1274, 166, 2550, 1106)
GRAPH_FRAME = hex_colour(0x29282E)

# The envelope graph's own panel, in its pixels.
SCREEN_SIZE = (2550, 1106)
SCREEN_TOP = hex_colour(0x141316)
SCREEN_BOTTOM = hex_colour(0x0F0E11)
SCREEN_EDGE = hex_colour(0x1D1C21)


def window_background():
    width, height = WINDOW_SIZE
    canvas = Canvas(width, height, BASE)

    # The top row (logo, MIDI mode, presets, edit icons, settings) sits on a slightly lighter band.
    canvas.fill_rect(0, 0, width, 150, HEADER)
    canvas.fill_rect(0, 150, width, 152, HEADER_LINE)

    # One card holds the filter mode, the five knobs and the three graph buttons; a faint rule
    # separates the filter row from the sync and mix row.
    canvas.rounded_frame(56, 160, 1238, 1278, 28, 3, CARD_EDGE, CARD)
    canvas.fill_rect(96, 783, 1198, 785, DIVIDER)

    # A thin frame around the graph, whose inside the graph paints itself.
    x, y, w, h = GRAPH
    canvas.rounded_frame(x - 6, y - 6, x + w + 6, y + h + 6, 14, 2, GRAPH_FRAME, BASE)
    return canvas


def screen_background():
    width, height = SCREEN_SIZE
    canvas = Canvas(width, height, SCREEN_TOP)
    for y in range(height):
        canvas.fill_span(y, 0, width, mix(SCREEN_TOP, SCREEN_BOTTOM, y / (height - 1)))

    # A faint rounded edge just inside the border.
    inset, radius, thickness = 6, 18, 2
    outline = _rounded_outline(width, height, inset, radius, thickness)
    for y, spans in outline.items():
        for x0, x1, coverage in spans:
            for x in range(x0, x1):
                canvas.blend(x, y, SCREEN_EDGE, coverage)
    return canvas


def _rounded_outline(width, height, inset, radius, thickness):
    """Per row, the (x0, x1, coverage) pieces of a rounded ring 'thickness' wide, anti-aliased."""
    outline = {}
    x0, y0, x1, y1 = inset, inset, width - inset, height - inset
    centre_left, centre_right = x0 + radius, x1 - radius
    centre_top, centre_bottom = y0 + radius, y1 - radius
    for y in range(y0, y1):
        cy = y + 0.5
        spans = []
        if y < y0 + thickness or y >= y1 - thickness:
            spans.append((centre_left, centre_right, 1.0))
        if centre_top <= cy <= centre_bottom:
            spans.append((x0, x0 + thickness, 1.0))
            spans.append((x1 - thickness, x1, 1.0))
        else:
            centre_y = centre_top if cy < centre_top else centre_bottom
            for x in list(range(x0, centre_left)) + list(range(centre_right, x1)):
                centre_x = centre_left if x < centre_left else centre_right
                distance = ((x + 0.5 - centre_x) ** 2 + (cy - centre_y) ** 2) ** 0.5
                coverage = min(radius - distance + 0.5, distance - (radius - thickness) + 0.5, 1.0)
                if coverage > 0:
                    spans.append((x, x + 1, coverage))
        outline[y] = spans
    return outline


def main():
    os.makedirs(IMAGES, exist_ok=True)
    for name, canvas in (("iOS Graph Background Alt.png", window_background()),
                         ("ScreenBackground.png", screen_background())):
        with open(os.path.join(IMAGES, name), "wb") as out:
            out.write(canvas.png_bytes())


if __name__ == "__main__":
    main()
