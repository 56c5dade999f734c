"""Races flir_bench_decode against exiftool + numpy over a folder of FLIR JPEGs.

Both sides turn every file into a temperature matrix with the same model; the
means must agree. Each side runs three times and keeps its best time.
Exit status 1 when our decoder is less than 40 times faster per image.
"""
import base64
import glob
import json
import os
import struct
import subprocess
import sys
import time

import numpy as np

TARGET = 40.0
TAGS = ["RawThermalImage", "RawThermalImageWidth", "RawThermalImageHeight", "PlanckR1",
        "PlanckB", "PlanckF", "PlanckO", "PlanckR2", "Emissivity", "ObjectDistance",
        "ReflectedApparentTemperature", "AtmosphericTemperature", "IRWindowTemperature",
        "IRWindowTransmission", "RelativeHumidity", "AtmosphericTransAlpha1",
        "AtmosphericTransAlpha2", "AtmosphericTransBeta1", "AtmosphericTransBeta2",
        "AtmosphericTransX"]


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


def temperatures(raw, tags):
    # exiftool quotes some numbers in its JSON (negative fractions among them).
    m = {k: float(v) for k, v in tags.items() if k in TAGS[1:]}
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


def reference(folder):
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


def ours(tool, files):
    out = subprocess.run([tool] + files, check=True, capture_output=True, text=True).stdout.split()
    fields = dict(zip(out[0::2], out[1::2]))
    return int(fields["pixels"]), float(fields["mean"])


def best_of(n, fn):
    best, result = None, None
    for _ in range(n):
        start = time.perf_counter()
        result = fn()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, result


def main():
    tool, folder = sys.argv[1], sys.argv[2]
    files = sorted(glob.glob(os.path.join(folder, "*.jpg")))
    n = len(files)
    t_ref, (px_ref, mean_ref) = best_of(3, lambda: reference(folder))
    t_ours, (px_ours, mean_ours) = best_of(3, lambda: ours(tool, files))
    if px_ref != px_ours or abs(mean_ref - mean_ours) > 0.01:
        print(f"results differ: exiftool+numpy {px_ref} px mean {mean_ref:.4f}, "
              f"ours {px_ours} px mean {mean_ours:.4f}")
        return 1
    ratio = t_ref / t_ours
    print(f"{n} images, {px_ours // n} pixels each, mean {mean_ours:.3f} C on both sides")
    print(f"exiftool + numpy : {1000 * t_ref / n:8.2f} ms per image")
    print(f"flir_bench_decode: {1000 * t_ours / n:8.2f} ms per image")
    print(f"ratio            : {ratio:8.1f}x (target >= {TARGET:.0f}x: {'met' if ratio >= TARGET else 'MISSED'})")
    return 0 if ratio >= TARGET else 1


if __name__ == "__main__":
    sys.exit(main())
