#!/usr/bin/env python3
"""Writes the seed files of the irapi_bmt fuzz target from docs/formats/bmt.md."""
import os
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "corpus", "irapi_bmt")
os.makedirs(out, exist_ok=True)


def bmp(width, height, bgr):
    row = bytes(bgr) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header + info + pixels


def bmt(pictures, visual, width, height, temps):
    def text(s):
        b = s.encode()
        return struct.pack("<H", len(b)) + b
    payload = struct.pack("<QQfff", 123456, 1552637107, 21.5, 0.95, 45.9)
    payload += text("testo 875-1i") + text("Intonaco") + struct.pack("<BII", visual, width, height)
    payload += struct.pack("<%df" % len(temps), *temps)
    return b"".join(pictures) + b"TSTBMT01" + struct.pack("<I", len(payload)) + payload + \
        struct.pack("<I", zlib.crc32(payload) & 0xFFFFFFFF)


seeds = {
    "two_pictures.bmt": bmt([bmp(4, 3, (1, 2, 3)), bmp(2, 2, (200, 100, 50))], 1, 3, 2,
                            [20.0, 21.0, 22.0, 23.0, 24.0, 25.0]),
    "no_picture.bmt": bmt([], 0xFF, 2, 1, [0.0, -5.5]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
