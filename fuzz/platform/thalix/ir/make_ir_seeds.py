#!/usr/bin/env python3
"""Writes the seed IR files of the ir_container fuzz target, from the layout in
docs/formats/ir-file.md (an independent writer of the format)."""
import os
import struct
import sys
import zlib

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "corpus", "ir_container")
os.makedirs(out, exist_ok=True)


def chunk(tag, payload):
    return tag + struct.pack("<I", len(payload)) + payload + struct.pack(
        "<I", zlib.crc32(tag + payload) & 0xFFFFFFFF)


def ir_file(width, height, bpp, palette, pixels, temps=None, extra=b"", kind=0):
    head = struct.pack("<IIHhI4x", width, height, bpp, kind, 1 if temps else 0)
    pict = struct.pack("<I", len(palette)) + b"".join(bytes(c) for c in palette) + pixels
    body = chunk(b"HEAD", head) + chunk(b"PICT", pict)
    if temps:
        body += chunk(b"TEMP", struct.pack("<%df" % len(temps), *temps))
    body += extra + chunk(b"IEND", b"")
    return b"ORXIR\r\n\x1a" + struct.pack("<HH", 1, 0) + body


grey = [(i, i, i, 0) for i in range(256)]
seeds = {
    "thermal_4x3.eir": ir_file(4, 3, 8, grey, bytes(range(12)),
                               [20.0 + i / 4 for i in range(12)], kind=2),
    "rgb_2x2.sit": ir_file(2, 2, 24, [], bytes(range(12))),
    "records.six": ir_file(
        2, 1, 8, grey[:2], b"\x00\x01", [1.5, -1000.0],
        chunk(b"QUVA", bytes(1680)) + chunk(b"TSET", bytes(1024)) +
        chunk(b"TPAL", bytes(3072)) + chunk(b"VOIC", struct.pack("<Ihh", 2, 1, -1)) +
        chunk(b"VISJ", b"\xff\xd8\xff\xd9") + chunk(b"XTRA", b"later block")),
    # A mosaic of two tiles (mosaic block layout in ir-file.md).
    "mosaic_2x1.sit": ir_file(
        2, 1, 8, grey[:2], b"\x00\x01", [1.5, 2.5],
        chunk(b"MOSA", struct.pack("<HBBI", 1, 1, 0, 2) + b"".join(
            struct.pack("<H", len(n)) + n + struct.pack("<H", len(n)) + n +
            struct.pack("<2i16i10iif2i", i, 0, *range(16), *([0] * 10), i, 1.0, 0, 0)
            for i, n in enumerate([b"/m/a.sit", b"/m/b.sit"])))),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
