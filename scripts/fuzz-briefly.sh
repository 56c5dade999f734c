#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a short while on a copy of its
# seed corpus, one target per core at a time. ORX_FUZZ_SECONDS sets the time
# per target; by default it follows the cores (2 s each, 5 to 15 s), so a
# small CI machine spends less time here. ORX_FUZZ_JOBS caps the targets run
# at once (default: the cores); ORX_FUZZ_LOGS names a folder that keeps each
# target's log (its "cov:" lines tell the coverage reached).
set -euo pipefail
build=${1:?build folder}
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/sanitizer-env.sh"
cores=$(nproc)
jobs=${ORX_FUZZ_JOBS:-$cores}
default=$((cores * 2))
[ "$default" -lt 5 ] && default=5
[ "$default" -gt 15 ] && default=15
seconds=${ORX_FUZZ_SECONDS:-$default}
camera="$root/tests/data/thermal"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob

# The camera files as the image readers get them: behind the byte that
# names the type (image_decode) or the extension (thumbnail).
camera_seeds() {
    local short=$1 out=$2 jpg fff f
    case "$short" in
    image_decode) jpg='\x06' fff='\x03' ;;
    thumbnail) jpg='\x05' fff='\x02' ;;
    *) return 0 ;;
    esac
    mkdir -p "$out"
    for f in "$camera"/flir/* "$camera"/dji/* "$camera"/broken/*; do
        { printf "$jpg"; cat "$f"; } >"$out/$(basename "$f")"
    done
    for f in "$camera"/fff/*; do
        { printf "$fff"; cat "$f"; } >"$out/$(basename "$f")"
    done
}

fuzz_one() {
    local target=$1 short=$2
    local seeds=("$root/fuzz/corpus/$short")
    [ -d "$root/fuzz/regressions/$short" ] && seeds+=("$root/fuzz/regressions/$short")
    # The camera files seed the parsers of their formats.
    case "$short" in
    flir_app1 | jpeg_exif) seeds+=("$camera/flir" "$camera/dji" "$camera/broken") ;;
    flir_fff | fff_index) seeds+=("$camera/fff") ;;
    image_decode | thumbnail)
        camera_seeds "$short" "$work/$short.camera"
        seeds+=("$work/$short.camera")
        ;;
    esac
    # Every seed is read whole: the length allowed is that of the largest.
    local max_len
    max_len=$(find "${seeds[@]}" -type f -printf '%s\n' | sort -n | tail -n 1)
    [ "${max_len:-0}" -lt 65536 ] && max_len=65536
    mkdir -p "$work/$short" "$work/$short.artifacts"
    "$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=4096 \
        -artifact_prefix="$work/$short.artifacts/" "$work/$short" "${seeds[@]}" \
        >"$work/$short.log" 2>&1
}

names=()
pids=()
failed=()
# Waits for the oldest running target and notes a failure.
reap() {
    if ! wait "${pids[0]}"; then
        failed+=("${names[0]}")
    fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
}

count=0
for target in "$build"/fuzz/fuzz_*; do
    name=$(basename "$target")
    case "$name" in *_replay) continue ;; esac
    [ -f "$target" ] && [ -x "$target" ] || continue
    short=${name#fuzz_}
    [ "${#pids[@]}" -ge "$jobs" ] && reap
    echo "fuzzing $short for ${seconds}s"
    fuzz_one "$target" "$short" &
    pids+=($!)
    names+=("$short")
    count=$((count + 1))
done
while [ "${#pids[@]}" -gt 0 ]; do
    reap
done
if [ -n "${ORX_FUZZ_LOGS:-}" ]; then
    mkdir -p "$ORX_FUZZ_LOGS"
    cp "$work"/*.log "$ORX_FUZZ_LOGS"/
fi
[ "$count" -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }
for short in "${failed[@]}"; do
    tail -n 60 "$work/$short.log"
    echo "fuzz target $short failed; the input is in the log above" >&2
done
[ "${#failed[@]}" -eq 0 ] || exit 1
echo "fuzzed $count targets"
