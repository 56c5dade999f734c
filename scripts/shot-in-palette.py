#!/usr/bin/env python3
"""shot-in-palette.py SCREENSHOT.ppm PALETTE.pal MIN_PIXELS

Passes when at least MIN_PIXELS pixels of the screenshot (binary PPM) have a
colour of the palette (RIFF "PAL data") that no grey ramp has, so that a
thermal image shown through that palette is on the screen, not in grey."""
import struct
import sys


def palette_colours(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:16] != b"PAL data":
        sys.exit(f"{path}: not a RIFF palette")
    count = struct.unpack_from("<H", data, 22)[0]
    colours = set()
    for i in range(count):
        r, g, b = data[24 + 4 * i: 27 + 4 * i]
        if not (r == g == b):
            colours.add((r, g, b))
    return colours


def ppm_pixels(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        sys.exit(f"{path}: not an 8-bit binary PPM")
    pixels = data[pos + 1:]
    return (tuple(pixels[i:i + 3]) for i in range(0, len(pixels) - 2, 3))


def main():
    shot, pal, least = sys.argv[1], sys.argv[2], int(sys.argv[3])
    colours = palette_colours(pal)
    hits = sum(1 for p in ppm_pixels(shot) if p in colours)
    print(f"{hits} pixels in the colours of {pal}")
    if hits < least:
        sys.exit(f"fewer than {least}: the image is not shown through that palette")


if __name__ == "__main__":
    main()
