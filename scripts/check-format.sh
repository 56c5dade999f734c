#!/usr/bin/env bash
# Checks every tracked C++ file against .clang-format and names those that
# differ; `scripts/check-format.sh --fix` rewrites them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format missing (scripts/install-deps.sh)" >&2; exit 2; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.c')
[ "${#files[@]}" -gt 0 ] || exit 0
if [ "${1:-}" = --fix ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 40 clang-format -i
    exit 0
fi
report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 40 clang-format --dry-run 2>&1 | grep ': warning: ' | cut -d: -f1 | sort -u || true)
if [ -n "$report" ]; then
    echo "files not in .clang-format's style (scripts/check-format.sh --fix rewrites them):" >&2
    echo "$report" >&2
    exit 1
fi
