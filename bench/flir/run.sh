#!/usr/bin/env bash
# Times decoding a batch of 640x480 FLIR radiometric JPEGs to temperatures:
# our flir_bench_decode against exiftool plus the same temperature formula in
# numpy, raced as before and used well (raw images written to files, a table
# over the raw range). Prints the machine's load and both per-image ratios.
#   bench/flir/run.sh [path/to/flir_bench_decode]   (default: build/bench)
# FLIR_BENCH_COUNT sets the batch size (default 60, at least 50).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
tool="${1:-$root/build/bench/bench/flir_bench_decode}"
data="${ORX_TESTDATA_DIR:-$root/tests/data}"
src="$data/thermal/flir/IR_2412.jpg"
count="${FLIR_BENCH_COUNT:-60}"

[ -x "$tool" ] || { echo "no $tool; build it: cmake --build build/bench --target flir_bench_decode" >&2; exit 2; }
[ -f "$src" ] || { echo "sample $src not found" >&2; exit 2; }
command -v exiftool >/dev/null || { echo "exiftool missing (scripts/install-deps.sh --tests)" >&2; exit 2; }
[ "$count" -ge 50 ] || { echo "FLIR_BENCH_COUNT must be at least 50" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "load average $(cut -d' ' -f1-3 /proc/loadavg), usable processors $(nproc)"
mkdir "$work/jpg"
for i in $(seq -w 1 "$count"); do
    cp "$src" "$work/jpg/IR_$i.jpg"
done
/usr/bin/python3 "$here/compare.py" "$tool" "$work/jpg" "$work/raw"
