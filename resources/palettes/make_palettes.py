#!/usr/bin/python3
"""Writes the palettes installed with the program as RIFF "PAL data" files.

Each palette is 256 colours interpolated linearly between a few stops.
palette_01 is the palette the program falls back to when nothing else is
configured; it is the iron palette. Run: /usr/bin/python3 make_palettes.py [folder]
"""
import os
import struct
import sys

IRON = [(0, (0, 0, 0)), (40, (32, 0, 96)), (90, (128, 0, 150)), (140, (210, 40, 60)),
        (190, (250, 130, 0)), (230, (255, 215, 40)), (255, (255, 255, 255))]
RAINBOW = [(0, (0, 0, 128)), (40, (0, 0, 255)), (90, (0, 200, 255)), (128, (0, 255, 0)),
           (170, (255, 255, 0)), (215, (255, 100, 0)), (255, (255, 0, 0))]
GREY = [(0, (0, 0, 0)), (255, (255, 255, 255))]


def interpolate(stops):
    colours = []
    for i in range(256):
        for (a, ca), (b, cb) in zip(stops, stops[1:]):
            if a <= i <= b:
                t = (i - a) / (b - a)
                colours.append(tuple(round(x + (y - x) * t) for x, y in zip(ca, cb)))
                break
    return colours


def riff(colours):
    n = len(colours)
    out = b"RIFF" + struct.pack("<I", 4 * n + 20) + b"PAL data"
    out += struct.pack("<IHH", 4 * n + 8, 0x0300, n)
    out += b"".join(bytes((r, g, b, 0)) for r, g, b in colours)
    return out + b"\0\0\0\0"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, stops in (("palette_01", IRON), ("iron", IRON), ("rainbow", RAINBOW),
                        ("grey", GREY)):
        with open(os.path.join(folder, name + ".pal"), "wb") as f:
            f.write(riff(interpolate(stops)))


if __name__ == "__main__":
    main()
