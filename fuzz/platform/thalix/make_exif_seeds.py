#!/usr/bin/python3
"""Writes the seed corpus of the jpeg_exif fuzz target.

Each seed is a camera file of tests/data/thermal cut to its Exif block and
frame header, with an empty scan: both byte orders, GPS directories, 0/0
values; and two with the FLIR and NEC segments of other corpora's seeds
beside an Exif block. Run from anywhere: ./make_exif_seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "corpus", "jpeg_exif")
DATA = os.path.join(HERE, "..", "..", "..", "tests", "data", "thermal")

SOURCES = {
    "flir_gps.jpg": "flir/flir_example.jpg",
    "flir_e40.jpg": "flir/FLIR_E40.jpg",
    "dji.jpg": "dji/DJI_0001_R.JPG",
    "infiray_be.jpg": "broken/InfiRay_truncated_blocks.jpg",
}


def segments(j):
    pos = 2
    while pos + 4 <= len(j) and j[pos] == 0xFF:
        marker = j[pos + 1]
        if marker in (0xD9, 0xDA):
            return
        length = struct.unpack(">H", j[pos + 2:pos + 4])[0]
        yield marker, j[pos:pos + 2 + length]
        pos += 2 + length


# Radiometric segments (FLIR APP1, NEC APP9) taken from these seeds.
BLOCKS = {
    "flir_chunks.jpg": "flir_app1/three_chunks.jpg",
    "nec_block.jpg": "image_decode/seed-nec.jpg",
}


def cut(j, extra=b""):
    out = b"\xff\xd8"
    for marker, seg in segments(j):
        if marker == 0xE1 and seg[4:10] == b"Exif\0\0":
            out += seg + extra
        elif 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return out + seg + b"\xff\xda\x00\x02\xff\xd9"
    raise SystemExit("no frame header")


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, source in SOURCES.items():
        with open(os.path.join(DATA, source), "rb") as f:
            seed = cut(f.read())
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(seed)
    with open(os.path.join(DATA, SOURCES["flir_e40.jpg"]), "rb") as f:
        base = f.read()
    for name, source in BLOCKS.items():
        with open(os.path.join(ROOT, "..", source), "rb") as f:
            j = f.read()
        j = j[j.index(b"\xff\xd8"):]  # image_decode seeds start with a format byte
        extra = b"".join(seg for marker, seg in segments(j)
                         if (marker == 0xE1 and seg[4:9] == b"FLIR\0") or marker == 0xE9)
        assert extra, source
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(cut(base, extra))


if __name__ == "__main__":
    main()
