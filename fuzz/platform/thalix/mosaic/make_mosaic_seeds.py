#!/usr/bin/env python3
"""Writes the seed blocks of the mosaic_block fuzz target, from the layout in
docs/formats/ir-file.md (an independent writer of the format): version 2
blocks, and version 1 blocks whose components are laid out again."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "..", "corpus", "mosaic_block")
os.makedirs(out, exist_ok=True)


def text(s):
    b = s.encode()
    return struct.pack("<H", len(b)) + b


def v1_tile(path, col, row, w=64, h=48, scale=1.0):
    rects = [0, 0, w, h] + [0] * 12
    pos = struct.pack("<2i", col, row) + struct.pack("<16i", *rects) + \
        struct.pack("<10i", *([0] * 10)) + struct.pack("<if2i", 0, scale, 3, 4)
    return text(path) + text(os.path.basename(path)) + pos


def v1_block(valid, tiles):
    return struct.pack("<HBBI", 1, valid, 0, len(tiles)) + b"".join(tiles)


def pos_record(x, y, w, h, crop=None, scale=1.0, rotation=0.0, index=0):
    rec = bytearray(1304)
    crop = crop or (0, 0, w, h)
    struct.pack_into("<2i", rec, 0, x, y)
    struct.pack_into("<4i", rec, 8, 0, 0, w, h)
    struct.pack_into("<4i", rec, 24, *crop)
    cw, ch = (crop[2] - crop[0]) * scale, (crop[3] - crop[1]) * scale
    struct.pack_into("<4i", rec, 40, 0, 0, round(cw), round(ch))
    corners = [(0, 0), (round(cw), 0), (round(cw), round(ch)), (0, round(ch)), (0, 0)]
    for i, (cx, cy) in enumerate(corners):
        struct.pack_into("<2i", rec, 72 + 8 * i, cx, cy)
    struct.pack_into("<ffi", rec, 112, scale, rotation, index)
    struct.pack_into("<i", rec, 196, 2)
    struct.pack_into("<4i", rec, 200, 1, 2, 3, 4)
    return bytes(rec)


def v2_block(valid, kind, transparency, current, tiles, refs):
    head = struct.pack("<HBBBBiI", 2, valid, kind, transparency, 0, current, len(tiles))
    body = b"".join(text(p) + text(os.path.basename(p)) + rec for p, rec in tiles)
    pts = struct.pack("<I", len(refs)) + b"".join(struct.pack("<5i", *r) for r in refs)
    return head + body + pts


seeds = {
    "empty.bin": v1_block(0, []),
    "two_tiles.bin": v1_block(1, [v1_tile("/m/a.sit", 0, 0), v1_tile("/m/b.sit", 1, 0, scale=0.5)]),
    "grid.bin": v1_block(0, [v1_tile("/m/%d.sit" % i, i % 2, i // 2) for i in range(4)]),
    "v2_empty.bin": v2_block(0, 0, 0, -1, [], []),
    "v2_row.bin": v2_block(1, 0, 30, 1, [
        ("/m/a.sit", pos_record(0, 0, 64, 48)),
        ("/m/b.sit", pos_record(64, 0, 64, 48, crop=(4, 4, 60, 44), scale=1.2, rotation=10.0, index=1)),
    ], [(70, 10, 1, 6, 10), (5, 5, -1, 0, 0)]),
    "v2_layout.bin": v2_block(1, 1, 0, 0, [
        ("/m/%d.sit" % i, pos_record(64 * (i % 2), 48 * (i // 2), 64, 48, index=i)) for i in range(3)
    ], []),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
