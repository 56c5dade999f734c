#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a short while on a copy of its
# seed corpus, one target per core at a time. ORX_FUZZ_SECONDS sets the time
# per target; by default it follows the cores (2 s each, 5 to 15 s), so a
# small CI machine spends less time here. ORX_FUZZ_JOBS caps the targets run
# at once (default: the cores); ORX_FUZZ_LOGS names a folder that keeps each
# target's log (its "cov:" lines tell the coverage reached).
# Every input a target crashes, leaks, times out or runs out of memory on is
# kept in ORX_FUZZ_ARTIFACTS (default <build>/fuzz-artifacts), in a folder
# named after the target, beside its log; any such input fails the run, and
# the next run of that target replaces the folder. Replay an input with
# <build>/fuzz/fuzz_<target> <file>.
set -euo pipefail
build=${1:?build folder}
root="$(cd "$(dirname "$0")/.." && pwd)"
artifacts=${ORX_FUZZ_ARTIFACTS:-$build/fuzz-artifacts}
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
    # What an earlier run kept for this target gives way to this run's.
    rm -rf "${artifacts:?}/$short"
    mkdir -p "$work/$short" "$artifacts/$short"
    # An input that runs past a minute is a hang: kept as a timeout- file, not
    # waited out for libFuzzer's twenty minutes.
    "$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=4096 -timeout=60 \
        -artifact_prefix="$artifacts/$short/" "$work/$short" "${seeds[@]}" \
        >"$artifacts/$short/fuzz.log" 2>&1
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

mkdir -p "$artifacts"
artifacts=$(cd "$artifacts" && pwd)
ran=()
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
    ran+=("$short")
    count=$((count + 1))
done
while [ "${#pids[@]}" -gt 0 ]; do
    reap
done
if [ -n "${ORX_FUZZ_LOGS:-}" ]; then
    mkdir -p "$ORX_FUZZ_LOGS"
    for short in "${ran[@]}"; do
        cp "$artifacts/$short/fuzz.log" "$ORX_FUZZ_LOGS/$short.log"
    done
fi
[ "$count" -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }
# A target that failed or left an input behind fails the run; the others'
# folders go (a slow unit alone is no failure).
bad=()
for short in "${ran[@]}"; do
    dir="$artifacts/$short/"
    inputs=("$dir"crash-* "$dir"leak-* "$dir"timeout-* "$dir"oom-*)
    if [ "${#inputs[@]}" -gt 0 ] || [[ " ${failed[*]} " == *" $short "* ]]; then
        bad+=("$short")
        tail -n 60 "${dir}fuzz.log"
        echo "fuzz target $short failed; its log and inputs are kept in $dir" \
            "(replay: $build/fuzz/fuzz_$short <input>):" >&2
        for f in "${inputs[@]}"; do
            echo "  $f" >&2
        done
    else
        rm -rf "$dir"
    fi
done
if [ "${#bad[@]}" -gt 0 ]; then
    echo "fuzzing failed for: ${bad[*]} (kept in $artifacts)" >&2
    exit 1
fi
rmdir "$artifacts" 2>/dev/null || true
echo "fuzzed $count targets"
