#!/usr/bin/env bash
# Runs every benchmark of an optimised build one after the other, then the
# FLIR race, printing the machine's load before each program, and ends with
# the table of every goal the programs declare: met, missed or not run.
#   bench/run-all.sh [build folder]   (default: build/bench)
# Build them first:
#   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/bench --target orx_benchmarks
# Exits with 1 when a program fails or a goal is missed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/bench}"
cd "$root"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
for prog in "$build"/bench/orx_bench*; do
    [ -x "$prog" ] || continue
    echo "== $(basename "$prog") (load $(cut -d' ' -f1-3 /proc/loadavg))"
    "$prog" | tee -a "$log" || status=1
done
echo "== FLIR race (load $(cut -d' ' -f1-3 /proc/loadavg))"
bench/flir/run.sh "$build/bench/flir_bench_decode" | tee -a "$log" || status=1
echo
echo "== Goals (load $(cut -d' ' -f1-3 /proc/loadavg) at the end)"
echo "| program | case | reference | goal | ours | reference | ratio | verdict |"
echo "|---|---|---|---|---|---|---|---|"
grep -E '^\| .* \| (met|missed|not run) \|$' "$log" || true
if grep -qE '^\| .* \| (missed|not run) \|$' "$log"; then
    status=1
fi
exit $status
