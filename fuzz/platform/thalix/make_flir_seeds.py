#!/usr/bin/python3
"""Writes the seed corpora of the flir_fff and flir_app1 fuzz targets.

The seeds are tiny synthetic FFF streams (both header byte orders, raw and
PNG payloads, short and long CameraInfo) and FLIR JPEG shells around them.
Run from anywhere: ./make_flir_seeds.py
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "corpus")


def png16(w, h, values):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + b"".join(struct.pack(">H", values[y * w + x]) for x in range(w))
                    for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png_oversized_text(w, h):
    """A 16-bit grey header, then a text chunk that declares a gigabyte."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 16, 0, 0, 0, 0))
            + struct.pack(">I", 1 << 30) + b"tEXt" + b"k" * 16)


def camera_info(e, length):
    b = bytearray(length)
    def f(off, v):
        struct.pack_into(e + "f", b, off, v)
    struct.pack_into(e + "H", b, 0, 2)
    for off, v in [(32, 0.95), (36, 1.0), (40, 293.15), (44, 293.15), (48, 293.15), (52, 1.0),
                   (60, 0.5), (88, 14748.0), (92, 1393.3), (96, 1.0), (112, 0.006569),
                   (116, 0.01262), (120, -0.002276), (124, -0.00667), (128, 1.9), (152, 423.15),
                   (156, 233.15), (780, 0.011)]:
        f(off, v)
    struct.pack_into(e + "i", b, 776, -5790)
    b[212:220] = b"Seed cam"
    return bytes(b)


def raw_data(e, w, h, payload=None):
    head = bytearray(32)
    struct.pack_into(e + "HHH", head, 0, 2, w, h)
    if payload is None:
        payload = b"".join(struct.pack(e + "H", 15000 + 37 * i) for i in range(w * h))
    return bytes(head) + payload


def fff(header_e, records):
    count = len(records) + 1  # one empty entry the reader must skip
    out = bytearray(b"FFF\0Seed" + bytes(12))
    out += struct.pack(header_e + "IIII", 100, 64, count, 0) + bytes(28)
    off = 64 + 32 * count
    directory = bytearray()
    body = bytearray()
    for kind, rec in records:
        directory += struct.pack(header_e + "HHIIII", kind, 1, 100, 1, off + len(body), len(rec)) + bytes(12)
        body += rec
    directory += bytes(32)
    return bytes(out + directory + body)


def jpeg(fff_bytes, parts, order=None):
    size = (len(fff_bytes) + parts - 1) // parts
    segs = [b"FLIR\0\x01" + bytes([i, parts - 1]) + fff_bytes[i * size:(i + 1) * size]
            for i in range(parts)]
    if order:
        segs = [segs[i] for i in order]
    out = b"\xff\xd8\xff\xe0\x00\x07JFIF\0"
    for s in segs:
        out += b"\xff\xe1" + struct.pack(">H", len(s) + 2) + s
    return out + b"\xff\xda\x00\x02\x12\x34\xff\xd9"


def write(name, files):
    folder = os.path.join(ROOT, name)
    os.makedirs(folder, exist_ok=True)
    for fname, data in files.items():
        with open(os.path.join(folder, fname), "wb") as f:
            f.write(data)


streams = {
    "be_header_raw.fff": fff(">", [(1, raw_data("<", 4, 3)), (0x20, camera_info("<", 1148))]),
    "le_header_raw.fff": fff("<", [(0x20, camera_info("<", 1148)), (1, raw_data("<", 3, 2))]),
    "be_records.fff": fff(">", [(1, raw_data(">", 2, 2)), (0x20, camera_info(">", 1148))]),
    "png_payload.fff": fff(">", [(1, raw_data("<", 3, 2, png16(3, 2, [100, 200, 300, 400, 500, 600]))),
                                 (0x20, camera_info("<", 1148)),
                                 (0x0e, struct.pack("<HHH", 3, 2, 2) + bytes(26) + b"\xff\xd8\xff\xd9")]),
    "long_camera_info.fff": fff(">", [(1, raw_data("<", 2, 1)), (0x20, camera_info("<", 2476))]),
    "png_oversized_text.fff": fff(">", [(1, raw_data("<", 3, 2, png_oversized_text(3, 2))),
                                        (0x20, camera_info("<", 1148))]),
}
write("flir_fff", streams)
small = streams["be_header_raw.fff"]
write("flir_app1", {
    "one_chunk.jpg": jpeg(small, 1),
    "three_chunks.jpg": jpeg(small, 3),
    "shuffled_chunks.jpg": jpeg(small, 4, [2, 0, 3, 1]),
    "png_payload.jpg": jpeg(streams["png_payload.fff"], 2),
})
