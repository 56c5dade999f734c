#!/usr/bin/env python3
"""Writes the seed blocks of the mosaic_block fuzz target, from the layout in
docs/formats/ir-file.md (an independent writer of the format)."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "corpus", "mosaic_block")
os.makedirs(out, exist_ok=True)


def text(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def tile(path, col, row, scale=1.0):
    pos = struct.pack("<2i", col, row) + struct.pack("<16i", *range(16)) + \
        struct.pack("<10i", *([0] * 10)) + struct.pack("<if2i", 0, scale, 3, 4)
    return text(path) + text(os.path.basename(path)) + pos


def block(valid, tiles):
    return struct.pack("<HBBI", 1, valid, 0, len(tiles)) + b"".join(tiles)


seeds = {
    "empty.bin": block(0, []),
    "two_tiles.bin": block(1, [tile("/m/a.sit", 0, 0), tile("/m/b.sit", 1, 0, 0.5)]),
    "grid.bin": block(0, [tile("/m/%d.sit" % i, i % 2, i // 2) for i in range(4)]),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
