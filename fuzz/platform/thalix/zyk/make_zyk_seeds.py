#!/usr/bin/env python3
"""Writes the zyk_file seed corpus: small analysis files laid out as
docs/formats/zyk.md describes, one per ROI kind and block mix."""
import struct
import sys
import zlib
from pathlib import Path

out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parents[3] / "corpus" / "zyk_file")


def block(tag, payload):
    crc = zlib.crc32(tag + payload) & 0xFFFFFFFF
    return tag + struct.pack("<I", len(payload)) + payload + struct.pack("<I", crc)


def s16(b):
    return struct.pack("<H", len(b)) + b


def roi(kind, points, rect=(0, 0, 0, 0), name=b"", profile=()):
    b = struct.pack("<hhhhh", 1, kind, 0, 0, 0)
    b += struct.pack("<iiI", 0, 0, 0x0000FF)
    b += struct.pack("<iiii", *rect)
    b += struct.pack("<I", len(points)) + b"".join(struct.pack("<ii", *p) for p in points)
    b += struct.pack("<ii", 1, 1) + s16(name)
    b += struct.pack("<iiiii", -12, 0, 0, 0, 400) + bytes([0, 0, 0, 0]) + s16(b"DejaVu Sans")
    b += struct.pack("<Ii", 0, 0) + bytes([1, 1]) + struct.pack("<If", 0xFFFFFF, 0.5) + bytes([1, 20])
    b += struct.pack("<4d", 30.0, 10.0, 20.0, 2.0) + struct.pack("<i", 4)
    b += struct.pack("<13d", -1.0, 1.5, 4.0, *range(10))
    b += struct.pack("<H", len(profile))
    for seg in profile:
        b += struct.pack("<I", len(seg)) + b"".join(struct.pack("<f", v) for v in seg)
    return b


def mixb(offset=(0.0, 0.0), start=(0, 0), scale=1.0, ratio=1.0, rot=0.0, rng=(0.0, 0.0),
         kind=2, capacity=10, points=()):
    b = struct.pack("<ddiiddf", offset[0], offset[1], start[0], start[1], scale, ratio, rot)
    b += struct.pack("<ddi", rng[0], rng[1], kind)
    b += struct.pack("<ii", capacity, len(points))
    pts = list(points) + [(0, 0)] * (33 - len(points))
    return b + b"".join(struct.pack("<ii", *p) for p in pts[:33])


def zyk(rois, quva=False, tpal=False, version=1, mix=b"a_vis.jpg", blend=None):
    blocks = [block(b"INFO", struct.pack("<iii", 8, 6, 1) + s16(mix))]
    if quva:
        q = bytearray(1680)
        struct.pack_into("<i", q, 144, 1)
        struct.pack_into("<d", q, 232, 10.0)
        blocks.append(block(b"QUVA", bytes(q)))
    if tpal:
        t = bytearray(3072)
        blocks.append(block(b"TPAL", bytes(t)))
    blocks.append(block(b"ROIS", struct.pack("<I", len(rois)) + b"".join(rois)))
    if blend is not None:
        blocks.append(block(b"MIXB", blend))
    return b"ORXZYK\x1a\x00" + struct.pack("<HHI", version, 0, len(blocks)) + b"".join(blocks)


box = [(1, 1), (5, 1), (5, 4), (1, 4), (1, 1)]
seeds = {
    "empty.zyk": zyk([]),
    "point.zyk": zyk([roi(1, [(2, 3)], name=b"Max:20.0")]),
    "line_profile.zyk": zyk([roi(2, [(0, 0), (7, 5), (0, 5)], profile=[[1.0, 2.0], [3.0]])]),
    "closed_line.zyk": zyk([roi(3, box)], quva=True),
    "rect_tarea.zyk": zyk([roi(4, box, (1, 1, 5, 4)), roi(7, box, (1, 1, 5, 4), b"TA_1")], tpal=True),
    "ellipse_circle.zyk": zyk([roi(5, box, (1, 1, 5, 4)), roi(6, box, (1, 1, 4, 4))], quva=True, tpal=True),
    "blend.zyk": zyk([roi(1, [(2, 3)])], quva=True,
                     blend=mixb((-3.5, 2.0), (1, -1), 0.5, 1.2, -0.4, (20.0, 35.0), 1, 10,
                                [(10, 12), (400, 300)])),
    "blend_edges.zyk": zyk([], blend=mixb((1e6, -1e6), (-1000000, 1000000), 1000.0, 1e-9, 7.0,
                                          (-300.0, 1e300), 2, 33, [(2**31 - 1, -2**31)] * 33)),
    "far_points.zyk": zyk([roi(2, [(-2000000000, 5), (2000000000, -7)]), roi(4, box, (-9, -9, 900000, 900000))]),
}
out.mkdir(parents=True, exist_ok=True)
for name, data in seeds.items():
    (out / name).write_bytes(data)
