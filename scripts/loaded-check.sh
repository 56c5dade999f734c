#!/usr/bin/env bash
# Shows that the tests do not depend on the machine's speed: runs the tests of
# ./test.sh (scripts/run-tests.sh) several times in a row while stress-ng keeps
# every core busy. Build first (./test.sh, or the build step of it).
# Usage: scripts/loaded-check.sh [BUILD_FOLDER [ROUNDS [JOBS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
rounds=${2:-3}
jobs=${3:-$(nproc)}
if ! command -v stress-ng >/dev/null; then
    echo "stress-ng is missing (scripts/install-deps.sh --tests installs it)" >&2
    exit 2
fi
stress-ng --cpu "$(nproc)" --quiet &
stress_pid=$!
trap 'kill "$stress_pid" 2>/dev/null || true; wait "$stress_pid" 2>/dev/null || true' EXIT
for round in $(seq "$rounds"); do
    echo "== round $round of $rounds, $(nproc) cores loaded"
    if ! scripts/run-tests.sh "$build" "$jobs"; then
        echo "== round $round failed" >&2
        exit 1
    fi
done
echo "== $rounds rounds passed under load"
