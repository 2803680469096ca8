#!/usr/bin/env python3
"""Makes the desktop icon of the Standalone from the logo's envelope mark (resources/icons/LogoA.svg).

The mark is the part of the logo drawn in the accent colour; it is centred on a rounded square in the
window's panel colour, written as the scalable icon and rasterised with rsvg-convert into the sizes desktop
menus and launchers ask the freedesktop icon theme for, laid out as the theme is
(packaging/icons/hicolor/<size>/apps/tovrin2.png), so the install rules copy the folder as it is. The
results are kept in the repository and the build needs no SVG renderer; run this again whenever the logo
changes.
"""
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LOGO = ROOT / "resources" / "icons" / "LogoA.svg"
THEME = ROOT / "packaging" / "icons" / "hicolor"
SVG_NS = "http://www.w3.org/2000/svg"
MARK_COLOUR = "#E9166B"
PANEL_COLOUR = "#292A2D"
SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
CANVAS = 256
# Share of the canvas the mark may fill, and the corner radius of the panel, in canvas units.
MARK_SHARE = 0.62
CORNER = 48


def mark_elements(root):
    return [e for e in root if MARK_COLOUR in (e.get("stroke"), e.get("fill"))]


def bounds(elements):
    """The box around the mark's path points and dots, widened by half the path's stroke."""
    xs, ys = [], []
    stroke = 0.0
    for element in elements:
        tag = element.tag.split("}")[-1]
        if tag == "circle":
            cx, cy, r = (float(element.get(k)) for k in ("cx", "cy", "r"))
            xs += [cx - r, cx + r]
            ys += [cy - r, cy + r]
        elif tag == "path":
            stroke = max(stroke, float(element.get("stroke-width", "0")))
            x = y = 0.0
            for command, numbers in re.findall(r"([MLHV])([^MLHV]*)", element.get("d")):
                values = [float(v) for v in numbers.split()]
                if command in "ML":
                    x, y = values[0], values[1]
                elif command == "H":
                    x = values[0]
                else:
                    y = values[0]
                xs.append(x)
                ys.append(y)
        else:
            sys.exit(f"make_icons.py: the logo's mark has an element this script cannot measure: {tag}")
    half = stroke / 2
    return min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half


def icon_svg(logo_root):
    elements = mark_elements(logo_root)
    if not elements:
        sys.exit(f"make_icons.py: no element in {MARK_COLOUR} in {LOGO}")
    left, top, right, bottom = bounds(elements)
    scale = CANVAS * MARK_SHARE / max(right - left, bottom - top)
    dx = CANVAS / 2 - scale * (left + right) / 2
    dy = CANVAS / 2 - scale * (top + bottom) / 2
    marks = "\n".join("    " + ElementTree.tostring(e, encoding="unicode").replace(f' xmlns="{SVG_NS}"', "").strip()
                      for e in elements)
    caps = " ".join(f'{k}="{logo_root.get(k)}"' for k in ("fill", "stroke-linecap", "stroke-linejoin")
                    if logo_root.get(k))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" '
            f'viewBox="0 0 {CANVAS} {CANVAS}">\n'
            f'  <rect width="{CANVAS}" height="{CANVAS}" rx="{CORNER}" fill="{PANEL_COLOUR}"/>\n'
            f'  <g transform="translate({dx:.2f} {dy:.2f}) scale({scale:.4f})" {caps}>\n'
            f"{marks}\n  </g>\n</svg>\n")


def main():
    renderer = shutil.which("rsvg-convert")
    if renderer is None:
        sys.exit("make_icons.py: rsvg-convert is missing (apt-get install librsvg2-bin)")
    ElementTree.register_namespace("", SVG_NS)
    svg = THEME / "scalable" / "apps" / "tovrin2.svg"
    svg.parent.mkdir(parents=True, exist_ok=True)
    svg.write_text(icon_svg(ElementTree.parse(LOGO).getroot()))
    for size in SIZES:
        folder = THEME / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run([renderer, "-w", str(size), "-h", str(size), "-o", str(folder / "tovrin2.png"), str(svg)],
                       check=True)
    print(f"make_icons.py: wrote {svg.relative_to(ROOT)} and {len(SIZES)} PNG sizes")


if __name__ == "__main__":
    main()
