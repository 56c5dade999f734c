#!/usr/bin/env python3
"""Seeds for the sequence targets: frames, .svt files and .svx files, laid out
as docs/formats/ describes them."""
import pathlib
import struct

corpus = pathlib.Path(__file__).resolve().parents[2] / "corpus"


def frame_header(gain=0.01, offset=-20.0, tag=b"F100"):
    h = bytearray(1024)
    h[0:4] = b"ORXF"
    h[4:6] = struct.pack("<H", 1)
    h[10:14] = tag
    h[16:32] = struct.pack("<dd", gain, offset)
    return bytes(h)


def values(w, h, base):
    return struct.pack("<%dH" % (w * h), *[(base + i) & 0xFFFF for i in range(w * h)])


def write(folder, name, data):
    d = corpus / folder
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


# sequence_frame: selector byte (size index | mode << 2 | kelvin << 3), buffer.
write("sequence_frame", "seed-4x3", bytes([2 | 4]) + frame_header() + values(4, 3, 2000))
write("sequence_frame", "seed-kelvin-1x1", bytes([3 | 8]) + frame_header() + values(1, 1, 29315))

svt_frame = frame_header() + values(320, 240, 2500)
svt = b"ORXSVT\r\n" + struct.pack("<HHHHiii", 1, 64, 320, 240, 0, 25, 1) + bytes(36)
write("svt_file", "one_frame.svt", svt + svt_frame)

svx_record = frame_header() + values(320, 240, 2600)
svx_record += bytes(156192 - len(svx_record))
svx = bytearray(80)
svx[2:6] = struct.pack("<hh", 320, 240)
svx[12:20] = struct.pack("<hhi", 30, 0, 1)
write("svx_reader", "small.svx", bytes([1]) + bytes(svx) + svx_record)
write("svx_reader", "one_frame.svt", bytes([0]) + svt + svt_frame)
