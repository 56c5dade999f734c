#!/usr/bin/env python3
"""Thermal seeds for the image_decode target: the first byte is the type asked
for, the rest the file. IR, FFF and FLIR JPEG seeds reuse our own generated
seeds of the container and FLIR targets; SAT and NEC are built here."""
import pathlib
import struct

corpus = pathlib.Path(__file__).resolve().parents[2] / "corpus"
out = corpus / "image_decode"


def put(name, type_id, data):
    (out / name).write_bytes(bytes([type_id]) + data)


put("seed-thermal.eir", 1, (corpus / "ir_container/thermal_4x3.eir").read_bytes())
put("seed-records.six", 1, (corpus / "ir_container/records.six").read_bytes())
put("seed-mosaic.sit", 1, (corpus / "ir_container/mosaic_2x1.sit").read_bytes())
put("seed-le.fff", 3, (corpus / "flir_fff/le_header_raw.fff").read_bytes())
put("seed-png.fff", 3, (corpus / "flir_fff/png_payload.fff").read_bytes())
put("seed-flir.jpg", 6, (corpus / "flir_app1/three_chunks.jpg").read_bytes())

# SAT: magic, version, width, height, reserved, emissivity, background, floats from the top.
w, h = 3, 2
sat = b"ORXSAT\r\n" + struct.pack("<HHHHff", 1, w, h, 0, 0.95, 20.0)
sat += struct.pack("<%df" % (w * h), *[20 + i for i in range(w * h)])
put("seed-3x2.sat", 2, sat)

# NEC block in a JPEG: APP9 "NECIR\0", index, last index; flag, width, height, floats.
jpg = (out / "seed.jpg").read_bytes()[1:]
block = bytes([1]) + struct.pack("<HH", 2, 2) + struct.pack("<4f", 1, 2, 3, 4)
seg = b"NECIR\0" + bytes([0, 0]) + block
put("seed-nec.jpg", 6, jpg[:2] + b"\xff\xe9" + struct.pack(">H", len(seg) + 2) + seg + jpg[2:])
