#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it: ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target orx
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display. Start Orx under a virtual X server instead:"
    echo "    xvfb-run -a ./run.sh ${*:-}"
    exit 1
fi
exec build/release/orx "$@"
