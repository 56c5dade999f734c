#!/usr/bin/env bash
# Runs every libFuzzer target of a build for a short while on a copy of its
# seed corpus. ORX_FUZZ_SECONDS sets the time per target (default 15).
set -euo pipefail
build=${1:?build folder}
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/sanitizer-env.sh"
seconds=${ORX_FUZZ_SECONDS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shopt -s nullglob
count=0
for target in "$build"/fuzz/fuzz_*; do
    name=$(basename "$target")
    case "$name" in *_replay) continue ;; esac
    [ -f "$target" ] && [ -x "$target" ] || continue
    short=${name#fuzz_}
    mkdir -p "$work/$short"
    echo "fuzzing $short for ${seconds}s"
    seeds=("$root/fuzz/corpus/$short")
    [ -d "$root/fuzz/regressions/$short" ] && seeds+=("$root/fuzz/regressions/$short")
    "$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
        -artifact_prefix="$work/" "$work/$short" "${seeds[@]}" 2>"$work/$short.log" || {
        tail -n 60 "$work/$short.log"
        echo "fuzz target $short failed; the input is in the log above" >&2
        exit 1
    }
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }
echo "fuzzed $count targets"
