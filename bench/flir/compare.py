"""Races flir_bench_decode against exiftool + numpy over a folder of FLIR JPEGs.

Two references, both turning every file into a temperature matrix with the
same model; every mean must agree with ours:
- the race: one exiftool process printing every file's raw image (base64 in
  JSON) and calibration, then the formula in float64 numpy on every pixel;
- the public tools used well: one exiftool process writing the raw thermal
  image of every file to a file of its own (-b -RawThermalImage -w) and, in
  the same process (-execute), the calibration as JSON; then one numpy pass
  that reads each raw file and looks every pixel up in a table of the
  formula over the raw range, made once per set of calibration values.
Each side runs three times and keeps its best time. Exit status 1 when our
decoder is less than 40 times faster per image than the race or less than 20
times faster than the used-well pipeline.
"""
import base64
import glob
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

import numpy as np

RACE_TARGET = 40.0
WELL_TARGET = 20.0
TAGS = ["RawThermalImage", "RawThermalImageWidth", "RawThermalImageHeight", "PlanckR1",
        "PlanckB", "PlanckF", "PlanckO", "PlanckR2", "Emissivity", "ObjectDistance",
        "ReflectedApparentTemperature", "AtmosphericTemperature", "IRWindowTemperature",
        "IRWindowTransmission", "RelativeHumidity", "AtmosphericTransAlpha1",
        "AtmosphericTransAlpha2", "AtmosphericTransBeta1", "AtmosphericTransBeta2",
        "AtmosphericTransX"]
PARAMS = TAGS[3:]


def tiff_pixels(blob, w, h):
    """exiftool wraps raw thermal data in a one-strip TIFF."""
    order = "<" if blob[:2] == b"II" else ">"
    ifd = struct.unpack(order + "I", blob[4:8])[0]
    (n,) = struct.unpack(order + "H", blob[ifd:ifd + 2])
    offset = None
    for k in range(n):
        tag, kind, _, value = struct.unpack(order + "HHII", blob[ifd + 2 + 12 * k:ifd + 14 + 12 * k])
        if tag == 273:
            offset = value if kind == 4 else value & 0xFFFF if order == "<" else value >> 16
    if offset is None:
        raise ValueError("TIFF without strip offsets")
    return np.frombuffer(blob, dtype=order + "u2", count=w * h, offset=offset).reshape(h, w)


def png_pixels(blob, w, h):
    """A 16-bit grey PNG through zlib; cameras store the samples byte-swapped."""
    pos, idat = 8, []
    while pos + 8 <= len(blob):
        (n,) = struct.unpack(">I", blob[pos:pos + 4])
        kind = blob[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat.append(blob[pos + 8:pos + 8 + n])
        elif kind == b"IEND":
            break
        pos += 12 + n
    stride = 2 * w
    rows = np.frombuffer(zlib.decompress(b"".join(idat)), np.uint8).reshape(h, stride + 1)
    out = np.empty((h, stride), np.uint8)
    prev = np.zeros(stride, np.int32)
    for y in range(h):
        f, line = rows[y, 0], rows[y, 1:].astype(np.int32)
        if f == 1:
            line = np.cumsum(line.reshape(-1, 2), axis=0).reshape(-1) & 0xFF
        elif f == 2:
            line = (line + prev) & 0xFF
        elif f in (3, 4):
            line = line.copy()
            for i in range(stride):
                a = line[i - 2] if i >= 2 else 0
                b = prev[i]
                if f == 3:
                    line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
                else:
                    c = prev[i - 2] if i >= 2 else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        out[y] = line
        prev = line
    return out.view("<u2").reshape(h, w)


def raw_pixels(blob, w, h):
    return png_pixels(blob, w, h) if blob[:4] == b"\x89PNG" else tiff_pixels(blob, w, h)


def temperatures(raw, tags):
    # exiftool quotes some numbers in its JSON (negative fractions among them).
    m = {k: float(v) for k, v in tags.items() if k in PARAMS}
    r1, b, f, o, r2 = (m[k] for k in ("PlanckR1", "PlanckB", "PlanckF", "PlanckO", "PlanckR2"))
    e, d = m["Emissivity"], m["ObjectDistance"]
    tr, ta = m["ReflectedApparentTemperature"], m["AtmosphericTemperature"]
    tw, wt = m["IRWindowTemperature"], m["IRWindowTransmission"]
    rh = m["RelativeHumidity"]
    rh = rh / 100 if rh > 2 else rh
    h2o = rh * np.exp(1.5587 + 0.06939 * ta - 0.00027816 * ta ** 2 + 0.00000068455 * ta ** 3)
    if d == 0:
        tau = 1.0
    else:
        x = m["AtmosphericTransX"]
        tau = (x * np.exp(-np.sqrt(d) * (m["AtmosphericTransAlpha1"] + m["AtmosphericTransBeta1"] * np.sqrt(h2o)))
               + (1 - x) * np.exp(-np.sqrt(d) * (m["AtmosphericTransAlpha2"] + m["AtmosphericTransBeta2"] * np.sqrt(h2o))))

    def signal(c):
        return r1 / (r2 * (np.exp(b / (c + 273.15)) - f)) - o

    s = raw.astype(np.float64)
    if wt < 1:
        s = (s - (1 - wt) * signal(tw)) / wt
    obj = (s - signal(ta) * (1 - tau) - signal(tr) * (1 - e) * tau) / e / tau
    with np.errstate(invalid="ignore", divide="ignore"):
        t = b / np.log(r1 / (r2 * (obj + o)) + f) - 273.15
    return np.where(np.isfinite(t), t, -1000.0).astype(np.float32)


def race(folder):
    cmd = ["exiftool", "-q", "-j", "-n", "-b"] + ["-" + t for t in TAGS] + [folder]
    out = subprocess.run(cmd, check=True, capture_output=True).stdout
    total, pixels = 0.0, 0
    for m in json.loads(out):
        blob = base64.b64decode(m["RawThermalImage"][len("base64:"):])
        raw = tiff_pixels(blob, int(m["RawThermalImageWidth"]), int(m["RawThermalImageHeight"]))
        t = temperatures(raw, m)
        total += float(t.sum(dtype=np.float64))
        pixels += t.size
    return pixels, total / pixels


def used_well(folder, scratch):
    cmd = (["exiftool", "-q", "-q", "-b", "-RawThermalImage", "-w", os.path.join(scratch, "%f.raw"),
            "-ext", "jpg", folder, "-execute", "-q", "-j", "-n"]
           + ["-" + t for t in TAGS[1:]] + ["-ext", "jpg", folder])
    out = subprocess.run(cmd, check=True, capture_output=True).stdout
    tables = {}
    total, pixels = 0.0, 0
    for m in json.loads(out):
        name = os.path.splitext(os.path.basename(m["SourceFile"]))[0]
        with open(os.path.join(scratch, name + ".raw"), "rb") as f:
            blob = f.read()
        raw = raw_pixels(blob, int(m["RawThermalImageWidth"]), int(m["RawThermalImageHeight"]))
        key = tuple(float(m[k]) for k in PARAMS)
        table = tables.get(key)
        if table is None:
            # Every raw value a 16-bit detector can give, once per calibration.
            table = temperatures(np.arange(65536, dtype=np.uint16), m)
            tables[key] = table
        t = table[raw]
        total += float(t.sum(dtype=np.float64))
        pixels += t.size
    return pixels, total / pixels


def ours(tool, files):
    out = subprocess.run([tool] + files, check=True, capture_output=True, text=True).stdout.split()
    fields = dict(zip(out[0::2], out[1::2]))
    return int(fields["pixels"]), float(fields["mean"])


def best_of(n, fn, before=None):
    best, result = None, None
    for _ in range(n):
        if before:
            before()
        start = time.perf_counter()
        result = fn()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def main():
    tool, folder, scratch = sys.argv[1], sys.argv[2], sys.argv[3]
    files = sorted(glob.glob(os.path.join(folder, "*.jpg")))
    n = len(files)

    def empty_scratch():
        # exiftool -w never overwrites; the clearing is not timed.
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)

    t_race, (px_race, mean_race) = best_of(3, lambda: race(folder))
    t_well, (px_well, mean_well) = best_of(3, lambda: used_well(folder, scratch), empty_scratch)
    t_ours, (px_ours, mean_ours) = best_of(3, lambda: ours(tool, files))
    for name, px, mean in (("race", px_race, mean_race), ("used well", px_well, mean_well)):
        if px != px_ours or abs(mean - mean_ours) > 0.01:
            print(f"results differ: exiftool+numpy ({name}) {px} px mean {mean:.4f}, "
                  f"ours {px_ours} px mean {mean_ours:.4f}")
            return 1
    r_race, r_well = t_race / t_ours, t_well / t_ours
    ok_race, ok_well = r_race >= RACE_TARGET, r_well >= WELL_TARGET
    print(f"{n} images, {px_ours // n} pixels each, mean {mean_ours:.3f} C on every side")
    print(f"exiftool + numpy, race      : {1000 * t_race / n:8.2f} ms per image")
    print(f"exiftool + numpy, used well : {1000 * t_well / n:8.2f} ms per image")
    print(f"flir_bench_decode           : {1000 * t_ours / n:8.2f} ms per image")
    print(f"ratio to the race           : {r_race:8.1f}x "
          f"(target >= {RACE_TARGET:.0f}x: {'met' if ok_race else 'MISSED'})")
    print(f"ratio to used well          : {r_well:8.1f}x "
          f"(target >= {WELL_TARGET:.0f}x: {'met' if ok_well else 'MISSED'})")
    # Rows of the goal table that bench/run-all.sh gathers.
    for ref, t_ref, ratio, target, ok in (
            ("exiftool + numpy as raced", t_race, r_race, RACE_TARGET, ok_race),
            ("exiftool raw files + numpy table", t_well, r_well, WELL_TARGET, ok_well)):
        print(f"| flir race | flir_bench_decode per image | {ref} | \u2265 {target:g}x faster "
              f"| {1000 * t_ours / n:.2f} ms | {1000 * t_ref / n:.1f} ms | {ratio:.1f}x faster "
              f"| {'met' if ok else 'missed'} |")
    return 0 if ok_race and ok_well else 1


if __name__ == "__main__":
    sys.exit(main())
