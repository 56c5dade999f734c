#!/usr/bin/env python3
"""Seeds of the picture readers' hard layouts for the image_decode target (the
first byte is the type asked for) and the thumbnail target (the first byte
picks the extension, one less than the type): TGA from every corner and grey
with alpha, BMP with and without alpha masks and with a wrong pixel offset, a
GIF frame smaller than its screen, PNG chunks that declare a gigabyte, an OS/2
bitmap whose colour table is short, a palette PNG with partial transparency
and a PNG without its end chunk."""
import pathlib
import struct
import zlib

corpus = pathlib.Path(__file__).resolve().parents[2] / "corpus"
W, H = 5, 4


def put(name, type_id, data):
    (corpus / "image_decode" / name).write_bytes(bytes([type_id]) + data)
    (corpus / "thumbnail" / name).write_bytes(bytes([type_id - 1]) + data)


def tga(image_type, depth, descriptor, pixels):
    head = struct.pack("<BBBHHBHHHHBB", 2, 0, image_type, 0, 0, 0, 0, 0, W, H, depth, descriptor)
    return head + b"id" + pixels


def runs(pixels, size):
    """Run-length packets: one repeat packet per pixel, then one literal."""
    n = len(pixels) // size
    out = b"".join(b"\x80" + pixels[i * size:(i + 1) * size] for i in range(n - 1))
    return out + b"\x00" + pixels[(n - 1) * size:]


colour = bytes((x * 50 + y * 7) & 0xFF for y in range(H) for x in range(W) for _ in range(3))
grey = bytes((x * 60 + y) & 0xFF if c == 0 else 255 - x * 40 for y in range(H) for x in range(W)
             for c in range(2))
put("seed-bottom-left.tga", 9, tga(2, 24, 0x00, colour))
put("seed-top-right-rle.tga", 9, tga(10, 24, 0x30, runs(colour, 3)))
put("seed-grey-alpha.tga", 9, tga(3, 16, 0x08, grey))
put("seed-grey-alpha-rle.tga", 9, tga(11, 16, 0x18, runs(grey, 2)))


def bmp(header, bpp, compression, masks, pixels, colours=0, off_bits=None):
    info = struct.pack("<IiiHHIIiiII", header, W, H, 1, bpp, compression, len(pixels), 2835, 2835,
                       colours, 0)
    extra = b""
    if header >= 56:
        info += struct.pack("<4I", *masks)
    elif compression == 3:
        extra = struct.pack("<3I", *masks[:3])
    info = info.ljust(header, b"\0")
    table = b"".join(struct.pack("<4B", i * 16, 255 - i * 15, i * 73 & 0xFF, 0)
                     for i in range(colours))
    at = 14 + len(info) + len(extra) + len(table)
    body = info + extra + table + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0,
                               at if off_bits is None else off_bits) + body


px32 = b"".join(struct.pack("<I", (x * 40 << 16) | (y * 60 << 8) | 99) for y in range(H)
                for x in range(W))
px32a = b"".join(struct.pack("<I", (x * 60 << 24) | (x * 40 << 16) | (y * 60 << 8) | 99)
                 for y in range(H) for x in range(W))
px16 = b"".join(b"".join(struct.pack("<H", 0x8000 * (x & 1) | x << 10 | y << 5 | 7)
                         for x in range(W)) + b"\0\0" for y in range(H))
px8 = b"".join(bytes((x + 3 * y) % 16 for x in range(W)) + b"\0\0\0" for y in range(H))
put("seed-32-no-mask.bmp", 4, bmp(40, 32, 0, None, px32))
put("seed-32-v4-alpha.bmp", 4, bmp(108, 32, 3, (0xFF0000, 0xFF00, 0xFF, 0xFF000000), px32a))
put("seed-16-v5-alpha.bmp", 4, bmp(124, 16, 3, (0x7C00, 0x3E0, 0x1F, 0x8000), px16))
put("seed-16-fields.bmp", 4, bmp(40, 16, 3, (0xF800, 0x7E0, 0x1F, 0), px16))
put("seed-offset-in-table.bmp", 4, bmp(40, 8, 0, None, px8, colours=16, off_bits=14 + 40 + 8))


def gif(screen_w, screen_h, left, top, w, h):
    """One frame on a larger screen; nine-bit codes, a clear code before each 254."""
    codes = []
    for i in range(w * h):
        if i % 254 == 0:
            codes.append(256)
        codes.append((i % w + 3 * (i // w)) % 64)
    codes.append(257)
    bits = n = 0
    data = bytearray()
    for c in codes:
        bits |= c << n
        n += 9
        while n >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            n -= 8
    if n:
        data.append(bits & 0xFF)
    palette = b"".join(bytes([i * 7 & 0xFF, i * 13 & 0xFF, 255 - i]) for i in range(256))
    out = b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0xF7, 3, 0) + palette
    out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0) + b"\x08"
    for i in range(0, len(data), 255):
        out += bytes([len(data[i:i + 255])]) + data[i:i + 255]
    return out + b"\x00\x3b"


put("seed-small-frame.gif", 5, gif(9, 6, 2, 1, W, H))


def png_oversized(kind):
    ihdr = struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)
    head = b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + b"IHDR" + ihdr
    head += struct.pack(">I", zlib.crc32(b"IHDR" + ihdr))
    return head + struct.pack(">I", 1 << 30) + kind + b"k" * 16


for kind in (b"tEXt", b"zTXt", b"iTXt", b"pCAL", b"sCAL", b"sPLT"):
    put("seed-oversized-%s.png" % kind.decode(), 8, png_oversized(kind))
put("seed-png-oversized.fff", 3, (corpus / "flir_fff/png_oversized_text.fff").read_bytes())


def core_bmp(entries):
    """An OS/2 core header with a colour table shorter than 256 entries."""
    table = b"".join(bytes([i & 0xFF, 255 - i, i * 7 & 0xFF]) for i in range(entries))
    rows = b"".join(bytes((x + 3 * y) % entries for x in range(W)) + b"\0\0\0" for y in range(H))
    at = 14 + 12 + len(table)
    return (b"BM" + struct.pack("<IHHI", at + len(rows), 0, 0, at) +
            struct.pack("<IHHHH", 12, W, H, 1, 8) + table + rows)


put("seed-core-short-table.bmp", 4, core_bmp(252))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(depth, colour, rows, extra=b"", end=True):
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, colour, 0, 0, 0))
    out += extra + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rows)))
    return out + (chunk(b"IEND", b"") if end else b"")


palette = chunk(b"PLTE", b"".join(bytes([i * 16, 255 - i * 15, i * 73 & 0xFF]) for i in range(16)))
alpha = chunk(b"tRNS", bytes([0, 255, 30, 128, 200, 99, 255, 7]))
nibbles = [bytes(((x * 2 + y) % 16) << 4 | (x * 2 + 1 + y) % 16 for x in range((W + 1) // 2))
           for y in range(H)]
put("seed-palette-alpha.png", 8, png(4, 3, nibbles, palette + alpha))
put("seed-no-end.png", 8, png(8, 2, [colour[y * W * 3:(y + 1) * W * 3] for y in range(H)], end=False))
