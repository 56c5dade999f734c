#!/usr/bin/env bash
# Runs every benchmark of an optimised build one after the other, then the
# FLIR race, printing the machine's load before each program.
#   bench/run-all.sh [build folder]   (default: build/bench)
# Build them first:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/bench --target orx_benchmarks
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
cd "$root"
status=0
for prog in "$build"/bench/orx_bench*; do
    [ -x "$prog" ] || continue
    echo "== $(basename "$prog") (load $(cut -d' ' -f1-3 /proc/loadavg))"
    "$prog" || status=1
done
echo "== FLIR race (load $(cut -d' ' -f1-3 /proc/loadavg))"
bench/flir/run.sh "$build/bench/flir_bench_decode" || status=1
exit $status
